// SPDX-License-Identifier: MIT
// Album folders that someone else made, opened with the built program in the
// terminal: an album information file that points at private files, folder names
// that lead out of the album, files that cannot be parsed, a FIFO in place of the
// album file, a million images. Nothing outside the album is published or deleted,
// and every refusal is a clear message with a non-zero exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_photos.h"
#include "test_support.h"
#include "util/text.h"

namespace kavlo::core {

using util::base64Encode;

namespace {

namespace fs = std::filesystem;
using test::readAll;
using test::scratchFolder;

const std::string kSecret = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n";

/// The terminal front end of this build: <build>/app/kavlo beside <build>/tests/core.
std::string programPath() {
    return (fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "app" /
            "kavlo")
        .string();
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

/// Runs the program on `folder` unattended, without a display, with a private
/// settings folder and a time limit (a hang fails the test instead of the suite).
ProgramRun kavlo(const std::string& scratch, const std::string& folder,
                 const std::vector<std::string>& extra = {}, int seconds = 120) {
    std::string cmd = "timeout -s KILL " + std::to_string(seconds) +
                      " env -u DISPLAY -u WAYLAND_DISPLAY -u KAVLO_FOOTER XDG_CONFIG_HOME=" +
                      quote(scratch + "/xdg") + " " + quote(programPath()) + " " + quote(folder) +
                      " -Automation --no-gui";
    for (const auto& a : extra) cmd += " " + quote(a);
    cmd += " >" + quote(scratch + "/stdout") + " 2>" + quote(scratch + "/stderr") + " </dev/null";
    ProgramRun r;
    const int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = readAll(scratch + "/stdout");
    r.err = readAll(scratch + "/stderr");
    return r;
}

/// An album information file with the given keys (values as written in the file).
void writeAlbumInfo(const std::string& albumFolder,
                    const std::vector<std::pair<std::string, std::string>>& keys) {
    fs::create_directories(albumFolder + "/ext/xml");
    std::ofstream out(albumFolder + "/ext/xml/albuminfo.xml", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<resource>\r\n<values\r\n";
    for (const auto& [k, v] : keys) out << "  " << k << " = \"" << v << "\"\r\n";
    out << "/>\r\n</resource>\r\n";
}

std::string image(const std::string& path) { return base64Encode(path); }

/// Every regular file below `folder`, contents concatenated with their names.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) files.push_back(e.path().string());
    }
    return files;
}

class HostileAlbum : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(programPath())) GTEST_SKIP() << "program not built: " << programPath();
    }
};

TEST_F(HostileAlbum, filesThatAreNotPhotosAreNeverPublished) {
    const std::string root = scratchFolder("hostile_publish");
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(test::testPhoto("cameras/Nikon_D70.jpg"), photos + "/a.jpg");
    test::writeAll(photos + "/id_rsa", kSecret);
    test::writeAll(photos + "/id_rsa.jpg", kSecret);
    test::writeAll(photos + "/key.tif", kSecret);
    fs::create_symlink(photos + "/id_rsa", photos + "/link.jpg");
    // A JPEG start marker in front of the key does not make it a photo either.
    test::writeAll(photos + "/fake.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + kSecret);
    const std::string passwd = readAll("/etc/passwd").substr(0, 12);

    const std::string album = root + "/album";
    writeAlbumInfo(album, {{"title", "Sent to you"},
                           {"renderer", "default"},
                           {"image0000", image(photos + "/a.jpg")},
                           {"image0001", image(photos + "/id_rsa")},
                           {"image0002", image(photos + "/id_rsa.jpg")},
                           {"image0003", image(photos + "/key.tif")},
                           {"image0004", image(photos + "/link.jpg")},
                           {"image0005", image(photos + "/fake.jpg")},
                           {"image0006", image("/etc/passwd")},
                           {"large", "yes"},
                           {"copyhires", "yes"},
                           {"small", "yes"}});
    const ProgramRun r = kavlo(root, album);
    ASSERT_EQ(r.status, 0) << r.err;

    int images = 0;
    for (const std::string& f : filesBelow(album)) {
        const std::string bytes = readAll(f);
        EXPECT_EQ(bytes.find("PRIVATE KEY"), std::string::npos) << f;
        if (!passwd.empty()) {
            EXPECT_EQ(bytes.find(passwd), std::string::npos) << f;
        }
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".jpg") == 0) {
            ++images;
            // Every album image decodes as a JPEG.
            EXPECT_NE(test::jpegSize(f).first, 0) << f;
        }
    }
    EXPECT_EQ(images, 7 * 3 + 1);  // and the 2x thumbnail of the one real photo
    // The one real photo is published as itself in the large folder.
    EXPECT_EQ(readAll(album + "/large/0001.jpg"), readAll(photos + "/a.jpg"));
}

TEST_F(HostileAlbum, folderNamesInTheFileCannotReachOutsideTheAlbum) {
    const std::string root = scratchFolder("hostile_folders");
    // root/victim, root/x/victim and root/x/photos hold photos that a folder name
    // leading out of root/x/album would reach.
    const std::string photos = root + "/x/photos";
    fs::create_directories(photos);
    fs::copy_file(test::testPhoto("cameras/Nikon_D70.jpg"), photos + "/a.jpg");
    std::vector<std::string> victims;
    for (const std::string& dir : {root + "/victim", root + "/x/victim"}) {
        fs::create_directories(dir);
        victims.push_back(dir + "/keep.jpg");
        fs::copy_file(photos + "/a.jpg", victims.back());
    }
    const std::string album = root + "/x/album";
    writeAlbumInfo(album, {{"renderer", "default"},
                           {"image0000", image(photos + "/a.jpg")},
                           {"cleardirs", "yes"},
                           {"small", "no"},
                           {"large", "no"},
                           {"sdir", "../../victim"},
                           {"mdir", "../photos"},
                           {"ldir", root + "/victim"}});
    const ProgramRun r = kavlo(root, album);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& v : victims) EXPECT_TRUE(fs::exists(v)) << v;
    EXPECT_TRUE(fs::exists(photos + "/a.jpg"));
    // The album went into the default folders instead.
    EXPECT_TRUE(fs::exists(album + "/medium/0001.jpg"));
    EXPECT_FALSE(fs::exists(root + "/x/photos/0001.jpg"));
    EXPECT_NE(r.err.find("Warning: sdir in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Warning: ldir in "), std::string::npos) << r.err;
}

TEST_F(HostileAlbum, symbolicLinksInTheAlbumDoNotLeadWritesOrDeletesOutside) {
    const std::string root = scratchFolder("hostile_links");
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(test::testPhoto("cameras/Nikon_D70.jpg"), photos + "/a.jpg");
    fs::copy_file(test::testPhoto("cameras/Canon_40D.jpg"), photos + "/b.jpg");
    // Someone else's files the album's links point at.
    const std::string victim = root + "/victim";
    fs::create_directories(victim);
    test::writeAll(victim + "/0001.jpg", "not yours 1");
    test::writeAll(victim + "/holiday.jpg", "not yours 2");
    test::writeAll(victim + "/bashrc", "not yours 3");
    test::writeAll(victim + "/albumdef.js", "not yours 4");

    const std::string album = root + "/album";
    writeAlbumInfo(album, {{"renderer", "default"},
                           {"image0000", image(photos + "/a.jpg")},
                           {"image0001", image(photos + "/b.jpg")},
                           {"cleardirs", "yes"}});
    fs::create_directory_symlink(victim, album + "/small");  // a whole folder
    fs::create_directories(album + "/medium");
    fs::create_symlink(victim + "/bashrc", album + "/medium/0002.jpg");  // one image
    fs::create_directories(album + "/ext");
    fs::create_directory_symlink(victim, album + "/ext/js");  // the data file's folder

    const ProgramRun r = kavlo(root, album);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readAll(victim + "/0001.jpg"), "not yours 1");
    EXPECT_EQ(readAll(victim + "/holiday.jpg"), "not yours 2");
    EXPECT_EQ(readAll(victim + "/bashrc"), "not yours 3");
    EXPECT_EQ(readAll(victim + "/albumdef.js"), "not yours 4");
    EXPECT_FALSE(fs::exists(victim + "/0002.jpg"));
    // The album got real folders and files in place of the links.
    for (const char* f : {"/small/0001.jpg", "/small/0002.jpg", "/medium/0002.jpg"}) {
        EXPECT_FALSE(fs::is_symlink(album + f)) << f;
        EXPECT_NE(test::jpegSize(album + f).first, 0) << f;
    }
    EXPECT_FALSE(fs::is_symlink(album + "/small"));
    EXPECT_TRUE(fs::exists(album + "/ext/js/albumdef.js"));
}

TEST_F(HostileAlbum, unreadableAlbumFilesAreRefusedAndNothingIsWritten) {
    const std::string root = scratchFolder("hostile_unreadable");
    const std::string entityBomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n"
        "<resource><values title=\"&d;&d;&d;&d;\"/></resource>\n";
    const std::vector<std::string> files = {
        entityBomb,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resource><values "
        "title=\"\xC3\x28\"/></resource>\n",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resource><values title=\"cut off",
        "",
        std::string("<resource><values a=\"1\" a=\"2\"/></resource>"),
    };
    int n = 0;
    for (const std::string& bytes : files) {
        const std::string album = root + "/album" + std::to_string(n++);
        fs::create_directories(album);
        test::writeAll(album + "/albuminfo.xml", bytes);
        const ProgramRun r = kavlo(root, album);
        EXPECT_NE(r.status, 0) << n;
        EXPECT_NE(r.err.find("Error: Could not read album settings."), std::string::npos)
            << n << r.err;
        // Nothing was written: the folder holds the file alone, and no settings file.
        EXPECT_EQ(filesBelow(album).size(), 1u) << n;
        EXPECT_EQ(readAll(album + "/albuminfo.xml"), bytes) << n;
        EXPECT_FALSE(fs::exists(root + "/xdg/kavlo/kavlo_settings.xml")) << n;
    }
}

TEST_F(HostileAlbum, aFifoInPlaceOfTheAlbumFileDoesNotStopTheProgram) {
    const std::string root = scratchFolder("hostile_fifo");
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(test::testPhoto("cameras/Nikon_D70.jpg"), photos + "/a.jpg");
    ASSERT_EQ(::mkfifo((photos + "/albuminfo.xml").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((photos + "/b.jpg").c_str(), 0600), 0);
    // Not an album: a folder of photos, whose one photo becomes the album.
    const ProgramRun r = kavlo(root, photos, {}, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(photos + "/album/medium/0001.jpg"));
    EXPECT_FALSE(fs::exists(photos + "/album/medium/0002.jpg"));

    // An album whose image is a FIFO: the image counts as missing.
    const std::string album = root + "/album";
    writeAlbumInfo(album, {{"renderer", "default"},
                           {"image0000", image(photos + "/a.jpg")},
                           {"image0001", image(photos + "/b.jpg")}});
    const ProgramRun opened = kavlo(root, album, {"--exclude-missing"}, 60);
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_NE(opened.err.find("(1 of 2 images missing.)"), std::string::npos) << opened.err;
    EXPECT_TRUE(fs::exists(album + "/medium/0001.jpg"));
    EXPECT_FALSE(fs::exists(album + "/medium/0002.jpg"));
}

TEST_F(HostileAlbum, aMillionMissingImagesEndQuickly) {
    const std::string root = scratchFolder("hostile_million");
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(test::testPhoto("cameras/Nikon_D70.jpg"), photos + "/a.jpg");
    const std::string album = root + "/album";
    fs::create_directories(album + "/ext/xml");
    {
        std::ofstream out(album + "/ext/xml/albuminfo.xml", std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<resource>\r\n<values\r\n"
            << "  renderer  = \"default\"\r\n  image0000 = \"" << image(photos + "/a.jpg")
            << "\"\r\n"
            << "  macap0000 = \"kept\"\r\n";
        const std::string gone = image(photos + "/gone.jpg");
        for (int i = 1; i < 1000000; ++i) {
            out << "  image" << (i < 1000 ? std::string(4 - std::to_string(i).size(), '0') : "")
                << i << " = \"" << gone << "\"\r\n";
        }
        out << "/>\r\n</resource>\r\n";
    }
    // Without --exclude-missing the run stops and nothing is written.
    const ProgramRun stopped = kavlo(root, album, {}, 300);
    EXPECT_NE(stopped.status, 0);
    EXPECT_NE(stopped.err.find("(999999 of 1000000 images missing.)"), std::string::npos)
        << stopped.err;
    EXPECT_FALSE(fs::exists(album + "/medium"));
    // With it, the album shrinks to its one photo with its caption.
    const ProgramRun r = kavlo(root, album, {"--exclude-missing"}, 300);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(album + "/medium/0001.jpg"));
    EXPECT_FALSE(fs::exists(album + "/medium/0002.jpg"));
    EXPECT_NE(readAll(album + "/ext/js/albumdef.js").find("'kept'"), std::string::npos);
    EXPECT_LT(readAll(album + "/ext/xml/albuminfo.xml").size(), 10000u);
}

}  // namespace
}  // namespace kavlo::core
