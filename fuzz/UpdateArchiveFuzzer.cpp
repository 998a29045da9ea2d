// Fuzzes the update archive check. The input becomes a .tar.xz in a staging folder and is unpacked
// into the folder "new" beside it, as an installation does; whatever the archive holds, nothing
// may appear outside "new", no link inside may lead out of it, and nothing but files, folders and
// links without set-user bits may be made. A breach aborts, which libFuzzer reports as a crash.
//
// The first byte chooses how the rest is read:
//   even  entries, one a line: a type ('f' file, 'd' folder, 'l' symbolic link, 'h' hard link,
//         'c' device, 'p' pipe), a byte of permission bits, the name, a tab and the content or
//         the link's target; written with libarchive, so every header is well formed
//   odd   a tar as it stands (each header's checksum made right, so the mutations reach past it)
#include "services/updates/LibarchiveUpdateArchive.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <iterator>
#include <lzma.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string top;
std::string staging;
std::string folder;
std::string archiveFile;

using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;
using EntryPointer = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

[[noreturn]] void breach(const std::string &what)
{
    std::fprintf(stderr, "update archive check breached: %s\n", what.c_str());
    std::abort();
}

void little(std::vector<uint8_t> &out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(uint8_t(value >> shift));
    }
}

void vli(std::vector<uint8_t> &out, uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(uint8_t(value) | 0x80);
        value >>= 7;
    }
    out.push_back(uint8_t(value));
}

void pad(std::vector<uint8_t> &out, size_t from)
{
    while ((out.size() - from) % 4 != 0) {
        out.push_back(0);
    }
}

// Writes the tar as a .tar.xz at the archive's place, its LZMA2 chunks stored uncompressed: an
// encoder would set up megabytes for every run, and compression is liblzma's to get right.
void writeXz(const std::vector<uint8_t> &tar)
{
    std::vector<uint8_t> xz { 0xFD, '7', 'z', 'X', 'Z', 0x00, 0x00, 0x01 };
    little(xz, lzma_crc32(xz.data() + 6, 2, 0));
    // A block of one LZMA2 filter with the smallest dictionary, and no sizes in its header.
    const size_t block = xz.size();
    const uint8_t header[] = { 0x02, 0x00, 0x21, 0x01, 0x00, 0x00, 0x00, 0x00 };
    xz.insert(xz.end(), std::begin(header), std::end(header));
    little(xz, lzma_crc32(header, sizeof header, 0));
    const size_t headerSize = xz.size() - block;
    const size_t data = xz.size();
    for (size_t start = 0; start < tar.size(); start += 65536) {
        const size_t length = std::min<size_t>(65536, tar.size() - start);
        xz.push_back(start == 0 ? 0x01 : 0x02);
        xz.push_back(uint8_t((length - 1) >> 8));
        xz.push_back(uint8_t(length - 1));
        xz.insert(xz.end(), tar.begin() + long(start), tar.begin() + long(start + length));
    }
    xz.push_back(0x00);
    const size_t unpadded = headerSize + (xz.size() - data) + 4;
    pad(xz, block);
    little(xz, lzma_crc32(tar.data(), tar.size(), 0));
    // The index of the one block, and the footer.
    const size_t index = xz.size();
    xz.push_back(0x00);
    vli(xz, 1);
    vli(xz, unpadded);
    vli(xz, tar.size());
    pad(xz, index);
    little(xz, lzma_crc32(xz.data() + index, xz.size() - index, 0));
    const size_t footer = xz.size();
    little(xz, uint32_t((footer - index) / 4 - 1));
    xz.push_back(0x00);
    xz.push_back(0x01);
    const uint32_t footerCrc = lzma_crc32(xz.data() + footer, 6, 0);
    xz.insert(xz.begin() + long(footer), 4, 0);
    for (int byte = 0; byte < 4; ++byte) {
        xz[footer + size_t(byte)] = uint8_t(footerCrc >> (8 * byte));
    }
    xz.push_back('Y');
    xz.push_back('Z');
    FILE *file = std::fopen(archiveFile.c_str(), "wb");
    if (!file || std::fwrite(xz.data(), 1, xz.size(), file) != xz.size() || std::fclose(file) != 0) {
        breach("the fuzzer cannot write its archive");
    }
}

la_ssize_t append(archive *, void *tar, const void *bytes, size_t size)
{
    auto *out = static_cast<std::vector<uint8_t> *>(tar);
    out->insert(out->end(), static_cast<const uint8_t *>(bytes), static_cast<const uint8_t *>(bytes) + size);
    return la_ssize_t(size);
}

void writeEntries(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> tar;
    {
        const Writer out(archive_write_new(), &archive_write_free);
        archive_write_set_format_pax_restricted(out.get());
        archive_write_set_bytes_in_last_block(out.get(), 1);
        archive_write_open2(out.get(), &tar, nullptr, append, nullptr, nullptr);
        const std::string text(reinterpret_cast<const char *>(data), size);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            if (line.size() < 3) {
                continue;
            }
            const size_t tab = line.find('\t', 2);
            const std::string name = line.substr(2, tab == std::string::npos ? std::string::npos : tab - 2);
            const std::string payload = tab == std::string::npos ? std::string() : line.substr(tab + 1);
            const EntryPointer entry(archive_entry_new(), &archive_entry_free);
            archive_entry_set_pathname(entry.get(), name.c_str());
            archive_entry_set_perm(entry.get(), (uint8_t(line[1]) * 37u) & 07777u);
            switch (line[0]) {
            case 'd':
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                break;
            case 'l':
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink(entry.get(), payload.c_str());
                break;
            case 'h':
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_hardlink(entry.get(), payload.c_str());
                break;
            case 'c':
                archive_entry_set_filetype(entry.get(), AE_IFCHR);
                archive_entry_set_rdev(entry.get(), 0x0103);
                break;
            case 'p':
                archive_entry_set_filetype(entry.get(), AE_IFIFO);
                break;
            default:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_size(entry.get(), la_int64_t(payload.size()));
                break;
            }
            if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK) {
                continue;
            }
            if (archive_entry_filetype(entry.get()) == AE_IFREG && !archive_entry_hardlink(entry.get())) {
                archive_write_data(out.get(), payload.data(), payload.size());
            }
        }
        archive_write_close(out.get());
    }
    writeXz(tar);
}

void writeTar(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> tar(data, data + size);
    for (size_t block = 0; block + 512 <= tar.size(); block += 512) {
        uint8_t *header = tar.data() + block;
        if (std::memcmp(header + 257, "ustar", 5) != 0) {
            continue;
        }
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (size_t index = 0; index < 512; ++index) {
            sum += header[index];
        }
        std::snprintf(reinterpret_cast<char *>(header + 148), 8, "%06o", sum & 0777777u);
        header[155] = ' ';
    }
    writeXz(tar);
}

std::vector<std::string> names(const std::string &path)
{
    std::vector<std::string> result;
    if (DIR *dir = opendir(path.c_str())) {
        while (const dirent *item = readdir(dir)) {
            if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
                result.emplace_back(item->d_name);
            }
        }
        closedir(dir);
    }
    return result;
}

std::deque<std::string> parts(const std::string &path)
{
    std::deque<std::string> result;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        result.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::string readLink(const std::string &path)
{
    std::string target(4096, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    return length < 0 ? std::string() : target.substr(0, size_t(length));
}

// Follows the link at `relative` (inside the folder) through the links on disk, each folder
// taken as written; true when the way ever climbs above the folder.
bool leadsOut(const std::string &relative)
{
    std::deque<std::string> walked = parts(relative);
    walked.pop_back();
    const std::string first = readLink(folder + '/' + relative);
    if (first.empty() || first[0] == '/') {
        return true;
    }
    std::deque<std::string> left = parts(first);
    int hops = 0;
    while (!left.empty()) {
        const std::string part = left.front();
        left.pop_front();
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (walked.empty()) {
                return true;
            }
            walked.pop_back();
            continue;
        }
        walked.push_back(part);
        std::string path = folder;
        for (const std::string &step : walked) {
            path += '/' + step;
        }
        struct stat status {};
        if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            if (++hops > 40) {
                // A loop goes nowhere.
                return false;
            }
            const std::string target = readLink(path);
            if (target.empty() || target[0] == '/') {
                return true;
            }
            walked.pop_back();
            const std::deque<std::string> more = parts(target);
            left.insert(left.begin(), more.begin(), more.end());
        }
    }
    return false;
}

int inspect(const char *path, const struct stat *status, int type, struct FTW *)
{
    const std::string relative = std::string(path).substr(std::min(folder.size() + 1, std::strlen(path)));
    if (type == FTW_SL) {
        if (leadsOut(relative)) {
            breach("the link " + relative + " -> " + readLink(path) + " leads out");
        }
    } else if (type == FTW_F) {
        if (!S_ISREG(status->st_mode)) {
            breach("something other than a file, a folder or a link was made: " + relative);
        }
        if ((status->st_mode & 07022) != 0) {
            breach("the file " + relative + " kept set-user or group-writable bits");
        }
    } else if (type != FTW_D) {
        breach("an entry could not be looked at: " + relative);
    }
    return 0;
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    if (remove(path) != 0) {
        breach(std::string("the fuzzer cannot remove ") + path);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // As in the program, which takes the user's UTF-8 locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    // Memory, not a disk: every run makes and removes a tree of files.
    struct stat shared {};
    std::string pattern = (stat("/dev/shm", &shared) == 0 && S_ISDIR(shared.st_mode) ? "/dev/shm" : "/tmp")
        + std::string("/halvorn-archive-fuzz-XXXXXX");
    if (!mkdtemp(pattern.data())) {
        breach("no temporary folder");
    }
    top = pattern;
    staging = top + "/staging";
    folder = staging + "/new";
    archiveFile = staging + "/update.tar.xz";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    if (mkdir(staging.c_str(), 0700) != 0 || mkdir(folder.c_str(), 0700) != 0) {
        breach("the staging folder cannot be made");
    }
    if (data[0] % 2 == 0) {
        writeEntries(data + 1, size - 1);
    } else {
        writeTar(data + 1, size - 1);
    }

    static const LibarchiveUpdateArchive unpacker;
    static const std::atomic<bool> stop { false };
    unpacker.unpack(QString::fromStdString(archiveFile), QString::fromStdString(folder), {}, stop);

    const std::vector<std::string> aboveStaging = names(top);
    if (aboveStaging != std::vector<std::string> { "staging" }) {
        breach("something was made beside the staging folder");
    }
    for (const std::string &name : names(staging)) {
        if (name != "new" && name != "update.tar.xz") {
            breach("something was made beside the installation: " + name);
        }
    }
    nftw(folder.c_str(), inspect, 32, FTW_PHYS);
    nftw(staging.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
    return 0;
}
