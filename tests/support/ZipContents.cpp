/*
 * Reads archives through libzip, opening and closing the file on every call, so no handle outlives
 * a call. ZipEntries reports problems as non-fatal test failures, while ZipEntryText returns an
 * empty string and leaves the verdict to its caller.
 */
#include "tests/support/ZipContents.h"

#include <gtest/gtest.h>
#include <zip.h>

std::set<std::string> ZipEntries(const std::string& path)
{
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    EXPECT_NE(z, nullptr) << "cannot open " << path;
    std::set<std::string> names;
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // A wrongly stored entry fails the test but is still listed, so the caller's comparison of
        // names stays complete.
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        names.insert(st.name);
    }
    zip_close(z);
    return names;
}

std::string ZipEntryText(const std::string& path, const std::string& name)
{
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return {};
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    std::string out;
    char buf[4096];
    // Reads in blocks of up to 4096 bytes until zip_fread returns 0 at the end or a negative
    // error; bytes read before an error are kept.
    for (zip_int64_t n; f && (n = zip_fread(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    if (f) zip_fclose(f);
    zip_close(z);
    return out;
}
