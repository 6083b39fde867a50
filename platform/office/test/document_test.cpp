/*
 * Drives the word-processor model through IDispatch: opening or creating documents, adding
 * pictures, saving, carrying the control property bag, and reporting bad input. Results are
 * checked three ways: by comparing zip entries before and after, by the Python reader's JSON dump,
 * and by converting the file with headless LibreOffice. LibreOffice uses one profile folder made
 * once for the whole suite. The pictures are drawn in code and saved by the imaging codec in the
 * format under test.
 */
#include "office/document_file.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "com/dispatch_client.h"
#include "imaging/codec.h"
#include "office/word_application.h"
#include "office_fixture.h"

namespace office {
namespace {

using testing::last_error;
using json = nlohmann::json;

// One inch is 914400 EMU, so a pixel at 96 per inch is 914400 / 96 = 9525 EMU; a point is 12700
// EMU, the factor used further down.
constexpr std::int64_t kEmuPerPixel = 9525;  // at 96 pixels per inch

class document_test : public testing::ScratchFolder {
 protected:
  // Keeps each test's add-in list in its own folder; the last test adds an add-in.
  void SetUp() override {
    ScratchFolder::SetUp();
    ::setenv("XDG_CONFIG_HOME", file("config").c_str(), 1);
  }

  // A picture of the screen's size as the server saves it: a frame and a diagonal.
  std::filesystem::path picture(const std::string& name, imaging::FileFormat format, int width = 640,
                                int height = 480) {
    // The palette has two colours, index 0 white and index 1 dark blue, and every pixel starts at
    // index 0.
    imaging::Image image{width, height, {{255, 255, 255}, {0, 0, 160}}, std::vector<std::uint8_t>(width * height, 0)};
    // Sets an 8-pixel frame and a diagonal band: pixel (x, y) is set where x·height/width is
    // within 3 of y, so for 640×480 the point (320, 240) lies on the band.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (x < 8 || y < 8 || x >= width - 8 || y >= height - 8 || std::abs(x * height / width - y) < 4)
          image.pixels[static_cast<std::size_t>(y * width + x)] = 1;
    EXPECT_EQ(imaging::save(image, file(name), format), imaging::Code::success);
    return file(name);
  }

  // LibreOffice keeps a profile of its own for these tests, made once: making it takes seconds.
  static void SetUpTestSuite() {
    // mkdtemp replaces the XXXXXX in the buffer itself, so the pattern is passed as a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "office_document_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    profile_ = pattern;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(profile_); }

  // LibreOffice, headless; its exit status.
  int soffice(const std::string& arguments) {
    // UserInstallation keeps LibreOffice away from the user's own profile; all output goes to
    // soffice.log in the scratch folder, which the tests print when something fails.
    std::string line = "soffice -env:UserInstallation=file://" + profile_.string() + " --headless " + arguments + " >" +
                       file("soffice.log").string() + " 2>&1";
    int status = std::system(line.c_str());
    // A run ended by a signal has no exit status and is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  json dump(const std::filesystem::path& path) {
    auto [status, output] = testing::run_reader("dump", path);
    EXPECT_EQ(status, 0) << output;
    // A failed dump yields a null json value, so the indexing that follows fails its checks
    // instead of throwing from parse.
    return status == 0 ? json::parse(output) : json();
  }

  static inline std::filesystem::path profile_;

  static com::Variant get(const com::Variant& object, std::string_view name, std::vector<com::Variant> index = {}) {
    auto value = com::get_property(object.to_dispatch().value().get(), name, std::move(index));
    EXPECT_TRUE(value) << name << ": " << last_error();
    return value ? *value : com::Variant();
  }
  static com::Result<com::Variant> call(const com::Variant& object, std::string_view name,
                                        std::vector<com::Variant> args = {}) {
    return com::call_method(object.to_dispatch().value().get(), name, std::move(args));
  }
};

TEST_F(document_test, a_picture_lands_after_the_text_of_a_libreoffice_document_and_every_other_part_is_kept) {
  testing::write_file(file("report.txt"), "First paragraph of the report.\nSecond paragraph, kept as it is.\n");
  // LibreOffice turns the two-line text file into report.docx, written next to it, with two
  // paragraphs.
  ASSERT_EQ(
      soffice("--convert-to 'docx:MS Word 2007 XML' --outdir " + folder_.string() + " " + file("report.txt").string()),
      0)
      << testing::read_file(file("soffice.log"));
  auto before = testing::read_zip(file("report.docx"));
  auto png = picture("screen.png", imaging::FileFormat::png, 320, 240);

  // As the Word connection places a screen image: ActiveDocument.Shapes.AddPicture(file).
  auto app = com::make<WordApplication>();
  com::Variant word(com::Ptr<com::IDispatch>(app.get()));
  ASSERT_TRUE(call(get(word, "Documents"), "Open", {file("report.docx").string()})) << last_error();
  auto document = get(word, "ActiveDocument");
  auto shape = call(get(document, "Shapes"), "AddPicture", {png.string()});
  ASSERT_TRUE(shape) << last_error();
  // Width is in points: 320 / 96 × 72 = 240.
  EXPECT_EQ(get(*shape, "Width"), com::Variant(240.0));  // 320 pixels at 96 per inch
  EXPECT_EQ(get(document, "Saved"), com::Variant(false));
  // Saving back to the opened file sets Saved to true again.
  ASSERT_TRUE(call(document, "Save")) << last_error();
  EXPECT_EQ(get(document, "Saved"), com::Variant(true));

  auto after = testing::read_zip(file("report.docx"));
  // Only the main document part, its relationships and the content types may change; every other
  // part written by LibreOffice keeps its bytes.
  for (const auto& [name, bytes] : before) {
    if (name == "word/document.xml" || name == "word/_rels/document.xml.rels" || name == "[Content_Types].xml")
      continue;
    EXPECT_EQ(after.at(name), bytes) << name;
  }
  EXPECT_EQ(after.at("word/media/image1.png"), testing::read_file(png));
  // The only new entry is the picture, stored byte for byte as it was given.
  EXPECT_EQ(after.size(), before.size() + 1);

  auto read = dump(file("report.docx"));
  // The picture goes into a new third paragraph after the two text paragraphs.
  ASSERT_EQ(read["paragraphs"].size(), 3u) << read;
  EXPECT_EQ(read["paragraphs"][0]["text"], "First paragraph of the report.");
  EXPECT_EQ(read["paragraphs"][1]["text"], "Second paragraph, kept as it is.");
  ASSERT_EQ(read["paragraphs"][2]["pictures"].size(), 1u);
  // 320 × 9525 = 3048000 EMU, and 240 × 9525 = 2286000 EMU.
  EXPECT_EQ(read["paragraphs"][2]["pictures"][0]["cx"], 320 * kEmuPerPixel);
  EXPECT_EQ(read["paragraphs"][2]["pictures"][0]["cy"], 240 * kEmuPerPixel);
  EXPECT_EQ(read["paragraphs"][2]["pictures"][0]["content_type"], "image/png");

  // The PDF conversion shows that another program can still read the edited file; the size
  // threshold rules out an empty output.
  ASSERT_EQ(soffice("--convert-to pdf --outdir " + folder_.string() + " " + file("report.docx").string()), 0);
  EXPECT_GT(std::filesystem::file_size(file("report.pdf")), 1000u) << testing::read_file(file("soffice.log"));
}

// A new document gets a default name, and a picture wider than the text column is scaled down with
// its aspect ratio kept.
TEST_F(document_test, a_new_document_takes_metafile_pictures_fitted_to_the_text_column) {
  auto wmf = picture("screen.wmf", imaging::FileFormat::wmf);
  auto gif = picture("small.gif", imaging::FileFormat::gif, 96, 48);
  auto app = com::make<WordApplication>();
  com::Variant word(com::Ptr<com::IDispatch>(app.get()));
  auto added = call(get(word, "Documents"), "Add");
  ASSERT_TRUE(added) << last_error();
  EXPECT_EQ(get(*added, "Name").to_text().value(), "Document1");
  auto shapes = get(get(word, "ActiveDocument"), "Shapes");
  auto wide = call(shapes, "AddPicture", {wmf.string()});
  ASSERT_TRUE(wide) << last_error();
  // 640 pixels are 6.67 inches; an A4 page with one-inch margins has 6.27 inches of text.
  EXPECT_NEAR(get(*wide, "Width").to_r8().value(), (11906 - 2 * 1440) / 20.0, 0.01);
  EXPECT_NEAR(get(*wide, "Height").to_r8().value(), (11906 - 2 * 1440) / 20.0 * 480 / 640, 0.01);
  // The arguments follow AddPicture's order (file, link, save with document, left, top, width,
  // height), and the explicit size of 144×72 points is used as given.
  auto sized = call(shapes, "AddPicture", {gif.string(), false, true, 0, 0, 144.0, 72.0});
  ASSERT_TRUE(sized) << last_error();
  EXPECT_NE(get(*wide, "Name"), get(*sized, "Name"));
  EXPECT_EQ(get(shapes, "Count"), com::Variant(std::int32_t{2}));
  // A new document has no file yet, so Save fails with a pointer to SaveAs; SaveAs then renames
  // the document after its file.
  EXPECT_FALSE(call(*added, "Save"));
  EXPECT_NE(last_error().find("saved with SaveAs"), std::string::npos);
  ASSERT_TRUE(call(*added, "SaveAs", {file("new.docx").string()})) << last_error();
  EXPECT_EQ(get(*added, "Name").to_text().value(), "new.docx");

  auto read = dump(file("new.docx"));
  // There are three paragraphs: the one a new document starts with, plus one for each picture.
  ASSERT_EQ(read["paragraphs"].size(), 3u) << read;
  EXPECT_EQ(read["paragraphs"][1]["pictures"][0]["content_type"], "image/x-wmf");
  // 144 points × 12700 EMU per point = 1828800 EMU.
  EXPECT_EQ(read["paragraphs"][2]["pictures"][0]["cx"], 144 * 12700);
  EXPECT_EQ(read["inline_shapes"], 2);
  ASSERT_EQ(soffice("--convert-to pdf --outdir " + folder_.string() + " " + file("new.docx").string()), 0);
  EXPECT_GT(std::filesystem::file_size(file("new.pdf")), 1000u);
}

// A bag set through IControlContainer marks the document as changed, is written by SaveAs, and
// comes back when a second application opens the file; the document still has its single
// paragraph.
TEST_F(document_test, the_control_properties_travel_with_the_document) {
  com::PropertyBag bag;
  bag.write("DataCWritten", std::int32_t{2});
  bag.write("IOSettingWritten", true);
  {
    // The first application lives only inside this block, so it is gone before the file is opened
    // again.
    auto app = com::make<WordApplication>();
    auto document = app->documents()->add();
    // The container is reached by querying the document; an empty pointer means the interface is
    // not offered.
    com::Ptr<IControlContainer> container = com::Ptr<Document>(document).query<IControlContainer>();
    ASSERT_TRUE(container);
    ASSERT_EQ(container->SetControlProperties(bag), com::S_OK);
    EXPECT_FALSE(document->file().saved());
    ASSERT_EQ(document->SaveAs(file("with-bag.docx").string()), com::S_OK) << last_error();
  }
  auto app = com::make<WordApplication>();
  auto opened = app->documents()->open(file("with-bag.docx"));
  ASSERT_TRUE(opened) << last_error();
  std::optional<com::PropertyBag> restored;
  ASSERT_EQ((*opened)->GetControlProperties(&restored), com::S_OK);
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, bag);
  EXPECT_EQ(dump(file("with-bag.docx"))["paragraphs"].size(), 1u);
}

TEST_F(document_test, bad_files_and_pictures_are_clear_errors_that_change_nothing) {
  // A blank saved document provides the valid bytes and parts from which each bad case is built.
  auto good = DocumentFile::create();
  ASSERT_EQ(good.save_as(file("good.docx")), com::S_OK);
  std::string whole = testing::read_file(file("good.docx"));
  auto parts = testing::read_zip(file("good.docx"));
  // Copies good.docx's entries except the named part, then adds that part with the new bytes;
  // empty bytes only remove the part.
  auto rewrite = [&](const std::string& name, const std::string& part, const std::string& bytes) {
    std::vector<testing::ZipEntry> entries;
    for (const auto& [n, b] : parts)
      if (n != part) entries.push_back({n, b});
    if (!bytes.empty()) entries.push_back({part, bytes});
    testing::write_zip(file(name), entries);
    return file(name);
  };
  struct Case {
    std::filesystem::path path;
    const char* message;
  };
  // Cutting the file in half loses the zip's central directory, which sits at its end.
  testing::write_file(file("truncated.docx"), whole.substr(0, whole.size() / 2));
  testing::write_zip(file("book.xlsx"), testing::minimal_workbook());
  const Case cases[] = {
      {file("truncated.docx"), "is not a valid office package"},
      {file("book.xlsx"), "is no word-processor document"},
      {rewrite("doctype.docx", "word/document.xml",
               "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><d>&b;</d>"),
       "has a DOCTYPE"},
      {rewrite("climb.docx", "../../evil.xml", "<x/>"), "would lie outside the package"},
      {rewrite("nobody.docx", "word/document.xml", "<w:document xmlns:w=\"x\"/>"), "with a body"},
      {rewrite("nomain.docx", "_rels/.rels", "<Relationships/>"), "names no main document part"},
  };
  auto app = com::make<WordApplication>();
  // Each bad file fails to open with its message, keeps its bytes, and leaves no document in the
  // collection.
  for (const Case& c : cases) {
    std::string bytes = testing::read_file(c.path);
    com::Ptr<IDocument> opened;
    EXPECT_NE(app->documents()->Open(c.path.string(), opened.put()), com::S_OK) << c.path;
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.path;
    EXPECT_EQ(testing::read_file(c.path), bytes);
  }
  EXPECT_EQ(app->documents()->items().size(), 0u);

  auto document = app->documents()->open(file("good.docx"));
  ASSERT_TRUE(document);
  testing::write_file(file("notes.txt"), "not a picture");
  // The PNG signature followed by two zero bytes: the format is recognised, but the file ends
  // before any header that gives a size.
  testing::write_file(file("cut.png"), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  com::Ptr<IShapes> shapes;
  ASSERT_EQ((*document)->get_Shapes(shapes.put()), com::S_OK);
  for (const Case& c :
       {Case{file("notes.txt"), "is no picture of a known format"},
        Case{file("cut.png"), "whose header gives no usable size"},
        Case{file("missing.png"), "cannot open the picture file"}, Case{folder_, "is not a regular file"}}) {
    com::Ptr<IShape> shape;
    // Every optional argument is passed as missing, as a scripting client does when it leaves them
    // out.
    com::Variant missing = com::Variant::missing();
    EXPECT_NE(
        shapes->AddPicture(c.path.string(), missing, missing, missing, missing, missing, missing, missing, shape.put()),
        com::S_OK);
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.path;
  }
  // No failed AddPicture call counts as a change.
  EXPECT_TRUE((*document)->file().saved());
  // Closing a changed document without saying what becomes of the changes loses nothing.
  auto png = picture("p.png", imaging::FileFormat::png, 10, 10);
  // add_picture on the file model is a real change, so Close must be told what to do with it.
  ASSERT_TRUE((*document)->file().add_picture(png));
  // Without a SaveChanges argument, a changed document refuses to close and stays in the
  // collection; VARIANT_FALSE discards the change, and good.docx keeps its original bytes.
  EXPECT_NE((*document)->Close(std::nullopt), com::S_OK);
  EXPECT_EQ(app->documents()->items().size(), 1u);
  EXPECT_EQ((*document)->Close(com::VARIANT_FALSE), com::S_OK);
  EXPECT_EQ(app->documents()->items().size(), 0u);
  EXPECT_EQ(testing::read_file(file("good.docx")), whole);
}

// The application offers IWordApplication but not IDocument, has no active document until one is
// opened, and refuses ActiveWorkbook.
TEST_F(document_test, the_word_processor_answers_only_to_its_own_application_interface) {
  std::filesystem::copy_file(std::filesystem::path(ZDX_OFFICE_ADDINS) / "ORMELINZDX.DOT", file("ORMELINZDX.DOT"));
  auto app = com::make<WordApplication>();
  com::Variant word(com::Ptr<com::IDispatch>(app.get()));
  EXPECT_TRUE(com::Ptr<WordApplication>(app).query<IWordApplication>());
  EXPECT_FALSE(com::Ptr<WordApplication>(app).query<IDocument>());
  EXPECT_FALSE(com::get_property(app.get(), "ActiveDocument"));
  EXPECT_NE(last_error().find("no document is open"), std::string::npos);
  EXPECT_FALSE(com::get_property(app.get(), "ActiveWorkbook"));

  // AddIns, CommandBars and Templates are all reached from the application, so they share its
  // add-in list.
  ASSERT_TRUE(call(get(word, "AddIns"), "Add", {file("ORMELINZDX.DOT").string(), true})) << last_error();
  // Button 3 of the .DOT's bar starts out hidden.
  auto control = get(get(get(get(word, "CommandBars"), "Item", {"Corvane Tessen ZDX"}), "Controls"), "Item", {3});
  EXPECT_EQ(get(control, "Visible"), com::Variant(false));
  // Templates.Item finds the add-in's template by its lower-case name, and an add-in whose buttons
  // are untouched starts out saved.
  auto ours = get(get(word, "Templates"), "Item", {"ormelinzdx.dot"});
  EXPECT_EQ(get(ours, "Saved"), com::Variant(true));

  // Writes to System.Cursor and StatusBar land in the application's own state and are read back
  // through its C++ accessors.
  ASSERT_EQ(com::put_property(get(word, "System").to_dispatch()->get(), "Cursor", 0), com::S_OK);
  EXPECT_EQ(app->system()->cursor(), 0);
  EXPECT_EQ(get(word, "DisplayStatusBar"), com::Variant(true));
  ASSERT_EQ(com::put_property(app.get(), "StatusBar", "Repeated Measurement 2 of 5"), com::S_OK);
  EXPECT_EQ(app->status_bar(), "Repeated Measurement 2 of 5");

  auto document = app->documents()->add();
  com::Ptr<com::IDispatch> back;
  ASSERT_EQ(document->get_Application(back.put()), com::S_OK);
  // Comparing identities shows that a document's Application is the same object as the application
  // it came from.
  EXPECT_EQ(com::identity(back.get()), com::identity(static_cast<IWordApplication*>(app.get())));
}

}  // namespace
}  // namespace office
