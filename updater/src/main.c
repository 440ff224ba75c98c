#include "updater.h"

/* Runs the updater with the real /proc/mtd and device directories. */
int main(int argc, char **argv)
{
    return updater_main(argc, argv, &mtd_system_places);
}
