// SPDX-License-Identifier: MIT
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace pursekin::test {

// Creates a unique folder under the system temporary directory with mkdtemp and deletes it with
// all its contents on destruction. The destructor first adds owner permissions throughout the tree
// so that nothing in it blocks removal. The helpers resolve names inside the folder and do raw
// binary I/O or status checks, and installFormatFiles copies six format files from
// PURSEKIN_DIST_DIR/DataFiles.
TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable and afterwards
    // holds the created folder's name.
    std::string pattern = (fs::temp_directory_path() / "pursekin-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Could not create a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Tests leave read-only files and folders behind on purpose; make everything removable first.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // Errors land in ec instead of being thrown, as a destructor must not throw. Any error stops
    // the walk, and remove_all is still attempted.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        if (it->is_directory(ec)) {
            // Folders also need execute permission so their entries can be reached and removed.
            fs::permissions(it->path(), fs::perms::owner_exec, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(path_, ec);
}

void TempDir::writeBytes(const fs::path& name, std::string_view bytes) const
{
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::error_code ec;
    // Makes an existing read-only file writable before truncating it; when the file does not exist
    // yet, the error is ignored.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("Could not write " + file.string());
    }
}

std::string TempDir::readBytes(const fs::path& name) const
{
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "Could not read " << (path_ / name);
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const fs::path& name) const
{
    std::error_code ec;
    return fs::exists(path_ / name, ec);
}

bool TempDir::isReadOnly(const fs::path& name) const
{
    const auto perms = fs::status(path_ / name).permissions();
    // Read-only means no write bit for owner, group or others; any one set counts as writable.
    return (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

fs::path TempDir::installFormatFiles() const
{
    const fs::path source = fs::path(PURSEKIN_DIST_DIR) / "DataFiles";
    const fs::path target = path_ / "DataFiles";
    fs::create_directories(target);
    for (const char* name : {"category_format.txt", "budget_format.txt", "expense_format.txt", "income_format.txt",
                             "recurring_format.txt", "split_format.txt"}) {
        fs::copy_file(source / name, target / name, fs::copy_options::overwrite_existing);
    }
    return target;
}

} // namespace pursekin::test
