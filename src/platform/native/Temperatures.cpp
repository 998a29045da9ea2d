/*
 * Collects processor temperatures by walking sysfs folders under a given root into a caller's
 * array. Monitors under class/hwmon are tried first, and zones under class/thermal only when those
 * gave no reading. Both walks work in two passes: the directory is listed into a fixed array on
 * the stack, sorted by rank and then number, and the values are read in that order. Files or
 * folders that cannot be read are skipped, so a failure shows only as fewer readings.
 */
#include "platform/native/Temperatures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Bounds of the walk; a machine has far fewer monitors and sensors than this.
enum : int {
    pathSize = 512,
    // Sizes the stack arrays for chips and zones; only entries with an accepted rank use up a
    // place.
    maxSources = 64,
    maxSensors = 128,
};

constexpr double lowest = -40.0;
constexpr double highest = 150.0;

// One monitor or zone, or one sensor of a monitor, with the rank that orders it.
struct Entry
{
    // Lower ranks come first; equal ranks are ordered by number.
    int rank;
    long number;
};

// Reads a small text file into text without its trailing line feed; 0 when it cannot.
static int readText(const char *path, char *text, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    // One read has to deliver the whole value; the byte held back leaves room for the terminator.
    // An empty file counts as a failure.
    const ssize_t count = read(fd, text, size - 1);
    close(fd);
    if (count <= 0) {
        return 0;
    }
    text[count] = '\0';
    char *end = strchr(text, '\n');
    if (end) {
        *end = '\0';
    }
    return 1;
}

// A whole number that starts after prefix and runs to the end of name; -1 otherwise.
static long numberAfter(const char *name, const char *prefix, const char *suffix)
{
    const size_t prefixLength = strlen(prefix);
    if (strncmp(name, prefix, prefixLength) != 0) {
        return -1;
    }
    const char *digits = name + prefixLength;
    // strtol would also accept leading spaces or a sign, so the first character must be a digit.
    // That keeps -1 free to mean no match.
    if (*digits < '0' || *digits > '9') {
        return -1;
    }
    char *end = nullptr;
    const long number = strtol(digits, &end, 10);
    // What follows the digits must equal the suffix exactly: with "temp" and "_input",
    // "temp12_input" gives 12 while "temp12_label" gives -1.
    if (strcmp(end, suffix) != 0) {
        return -1;
    }
    return number;
}

// The kernel reports millidegrees; a value outside the plausible range is no reading.
static int readCelsius(const char *path, double *celsius)
{
    char text[32];
    if (!readText(path, text, sizeof text)) {
        return 0;
    }
    char *end = nullptr;
    const long long milli = strtoll(text, &end, 10);
    if (end == text) {
        return 0;
    }
    // For example, "45500" becomes 45.5. Both bounds are themselves accepted, and the output is
    // written only after this check, so a rejected value leaves the caller's slot untouched.
    const double value = double(milli) / 1000.0;
    if (!std::isfinite(value) || value < lowest || value > highest) {
        return 0;
    }
    *celsius = value;
    return 1;
}

// One step of an insertion sort: larger entries move up a place until the new one fits. The array
// must have a free slot, which the callers' loop conditions ensure. With (0,1) and (1,3) stored,
// (1,2) lands between them.
static void insertSorted(struct Entry *entries, int *count, Entry entry)
{
    int index = *count;
    while (index > 0
           && (entries[index - 1].rank > entry.rank
               || (entries[index - 1].rank == entry.rank && entries[index - 1].number > entry.number))) {
        entries[index] = entries[index - 1];
        --index;
    }
    entries[index] = entry;
    ++*count;
}

// The processor's own monitors, best first; -1 for any other chip (disks, graphics, boards).
static int chipRank(const char *name)
{
    // The position in this table is the rank, so reordering the names changes which chip is read
    // first.
    static constexpr const char *chips[] = { "coretemp", "k10temp", "zenpower" };
    for (int index = 0; index < int(sizeof chips / sizeof chips[0]); ++index) {
        if (strcmp(name, chips[index]) == 0) {
            return index;
        }
    }
    return -1;
}

// Whole-package readings before per-core ones before the rest.
static int labelRank(const char *label)
{
    if (strncmp(label, "Package id", 10) == 0 || strcmp(label, "Tctl") == 0 || strcmp(label, "Tdie") == 0) {
        return 0;
    }
    if (strncmp(label, "Core", 4) == 0 || strncmp(label, "Tccd", 4) == 0) {
        return 1;
    }
    return 2;
}

// Zones that measure the processor, best first; -1 for the others (radios, chipsets, ...).
static int zoneRank(const char *type)
{
    if (strcmp(type, "x86_pkg_temp") == 0) {
        return 0;
    }
    if (strncmp(type, "cpu", 3) == 0 || strncmp(type, "soc", 3) == 0) {
        return 1;
    }
    if (strcmp(type, "acpitz") == 0) {
        return 2;
    }
    return -1;
}

// Appends one chip's readings after the count already in out and returns the new total. When the
// folder cannot be opened, the total comes back unchanged.
static uint32_t readChip(const char *root, long chip, double *out, uint32_t count, uint32_t max)
{
    char folder[pathSize];
    // A path cut short is never opened.
    if (std::snprintf(folder, sizeof folder, "%s/class/hwmon/hwmon%ld", root, chip) >= int(sizeof folder)) {
        return count;
    }
    DIR *dir = opendir(folder);
    if (!dir) {
        return count;
    }
    Entry sensors[maxSensors];
    int sensorCount = 0;
    const dirent *item;
    // readdir promises no order, so the sensors are gathered and sorted before any value is read.
    while ((item = readdir(dir)) != nullptr && sensorCount < maxSensors) {
        const long number = numberAfter(item->d_name, "temp", "_input");
        if (number < 0) {
            continue;
        }
        char path[pathSize];
        // Starts empty so that a sensor without a readable label file still gets a rank, the last
        // one, from labelRank().
        char label[64] = "";
        if (std::snprintf(path, sizeof path, "%s/temp%ld_label", folder, number) < int(sizeof path)) {
            readText(path, label, sizeof label);
        }
        insertSorted(sensors, &sensorCount, Entry { labelRank(label), number });
    }
    closedir(dir);

    // The slot at count is filled only by a good reading and count moves on only then, so a
    // skipped sensor leaves no gap in out.
    for (int index = 0; index < sensorCount && count < max; ++index) {
        char path[pathSize];
        if (std::snprintf(path, sizeof path, "%s/temp%ld_input", folder, sensors[index].number) < int(sizeof path)
            && readCelsius(path, &out[count])) {
            ++count;
        }
    }
    return count;
}

static uint32_t readMonitors(const char *root, double *out, uint32_t max)
{
    char folder[pathSize];
    if (std::snprintf(folder, sizeof folder, "%s/class/hwmon", root) >= int(sizeof folder)) {
        return 0;
    }
    DIR *dir = opendir(folder);
    if (!dir) {
        return 0;
    }
    Entry chips[maxSources];
    int chipCount = 0;
    const dirent *item;
    while ((item = readdir(dir)) != nullptr && chipCount < maxSources) {
        const long number = numberAfter(item->d_name, "hwmon", "");
        if (number < 0) {
            continue;
        }
        char path[pathSize];
        char name[64];
        if (std::snprintf(path, sizeof path, "%s/%s/name", folder, item->d_name) >= int(sizeof path)
            || !readText(path, name, sizeof name)) {
            continue;
        }
        const int rank = chipRank(name);
        // Chips that are not the processor's are dropped here, before their sensors are looked at.
        if (rank >= 0) {
            insertSorted(chips, &chipCount, Entry { rank, number });
        }
    }
    closedir(dir);

    uint32_t count = 0;
    for (int index = 0; index < chipCount && count < max; ++index) {
        // Assigned rather than added, because readChip() returns the running total including
        // earlier chips.
        count = readChip(root, chips[index].number, out, count, max);
    }
    return count;
}

// Unlike a monitor, a zone holds a single temperature, so one sorted list is enough and each zone
// gives at most one reading.
static uint32_t readZones(const char *root, double *out, uint32_t max)
{
    char folder[pathSize];
    if (std::snprintf(folder, sizeof folder, "%s/class/thermal", root) >= int(sizeof folder)) {
        return 0;
    }
    DIR *dir = opendir(folder);
    if (!dir) {
        return 0;
    }
    Entry zones[maxSources];
    int zoneCount = 0;
    const dirent *item;
    while ((item = readdir(dir)) != nullptr && zoneCount < maxSources) {
        const long number = numberAfter(item->d_name, "thermal_zone", "");
        if (number < 0) {
            continue;
        }
        char path[pathSize];
        char type[64];
        if (std::snprintf(path, sizeof path, "%s/%s/type", folder, item->d_name) >= int(sizeof path)
            || !readText(path, type, sizeof type)) {
            continue;
        }
        const int rank = zoneRank(type);
        if (rank >= 0) {
            insertSorted(zones, &zoneCount, Entry { rank, number });
        }
    }
    closedir(dir);

    uint32_t count = 0;
    for (int index = 0; index < zoneCount && count < max; ++index) {
        char path[pathSize];
        if (std::snprintf(path, sizeof path, "%s/thermal_zone%ld/temp", folder, zones[index].number)
                < int(sizeof path)
            && readCelsius(path, &out[count])) {
            ++count;
        }
    }
    return count;
}

uint32_t hv_smc_temperatures_at(const char *root, double *out, uint32_t max)
{
    if (!root || !out || max == 0) {
        return 0;
    }
    const uint32_t count = readMonitors(root, out, max);
    // Tests readings, not chips found: a known monitor whose sensors all fail or lie out of range
    // still leads to the zones.
    if (count > 0) {
        return count;
    }
    return readZones(root, out, max);
}

uint32_t hv_smc_temperatures(double *out, uint32_t max)
{
    return hv_smc_temperatures_at("/sys", out, max);
}
