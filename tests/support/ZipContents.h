#pragma once
// What a zip archive holds, read back with libzip for the tests.
#include <set>
#include <string>

// The entry names; every entry must be deflated (a failed check otherwise).
std::set<std::string> ZipEntries(const std::string& path);
// The bytes of one entry, empty when the archive or the entry is missing.
std::string ZipEntryText(const std::string& path, const std::string& name);
