#pragma once
// Assembly of the update package: the capacity's version description and readme, the template
// package filled by the zip program, and the finished package published under its name.
#include "Exceptions.h"
#include "Process.h"
#include "RunPaths.h"

#include <cstdint>
#include <memory>
#include <string>

// A package that fails the check before publication; the message names the package's full
// path and what is wrong with it.
class EPackageError : public Exception {
public:
  EPackageError(const std::string& Package, const std::string& What);
};

// "version128", "version160" or "version256" by the capacity's payload limit.
std::string VersionDescriptionName(std::int64_t PayloadLimit);

// Writes the version description for the capacity and then the readme copy.
void WriteVersionAndReadme(const RunPaths& Paths, std::int64_t PayloadLimit, const std::string& CapacityLabel);

// Writes the template package as the working package and has the zip program put the logo
// image, the picture copy, the version description and the readme copy into it (waited for,
// its status checked).
void FillWorkingPackage(const RunPaths& Paths, const std::string& CapacityLabel);

// FillWorkingPackage's steps, for a run that writes the template before it knows the capacity
// and works while zip runs: the template package written as the working package, and the zip
// program started (its errors come from Wait()).
void WriteTemplatePackage(const RunPaths& Paths);
std::unique_ptr<TStartedProgram> StartAddingToWorkingPackage(const RunPaths& Paths, const std::string& CapacityLabel);

// Raises EPackageError unless Package opens as a consistent zip archive of exactly the eleven
// entries of an update package, each once and none encrypted: the five META-INF directories,
// update-binary and updater-script equal to the embedded template package's, "logo_new.img"
// (kLogoImageSize bytes, equal to the logo image), "version.xml" (248 bytes), the picture copy's and
// the readme's equal to their files, all read back with their checksums intact.
void VerifyPackage(const RunPaths& Paths, const std::string& Package, const std::string& CapacityLabel);

// Copies the working package to a temporary name beside the update package, checks it, and
// renames it over the update package; an earlier package of that name stays untouched until
// then, and no partial package is ever left under the name.
void PublishPackage(const RunPaths& Paths, const std::string& UpdatePackage, const std::string& CapacityLabel);

// Deletes the working files of a finished run, in the order of the run's clean-up.
void DeleteWorkingFiles(const RunPaths& Paths, const std::string& CapacityLabel);

// VerifyPackage for a restore package: the template's seven entries unchanged, "version.xml"
// equal to the version description and "logo_new.img" to the logo image of Paths (the
// backup's bytes, whatever their number), and nothing else.
void VerifyRestorePackage(const RunPaths& Paths, const std::string& Package);

// PublishPackage for a restore package, checked by VerifyRestorePackage.
void PublishRestorePackage(const RunPaths& Paths, const std::string& RestorePackage);
