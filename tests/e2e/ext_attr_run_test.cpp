// Descriptions in extended attributes, end to end: FILES.BBS rebuilt from the attributes, and
// the attributes written from FILES.BBS.
#include <gtest/gtest.h>

#include <string>

#include "e2e/rewrite_test_util.h"
#include "foundation/xattr_test_util.h"

namespace {

// Each pass starts from a fresh base and differs only in CREATEFILEFROMEA, so that keyword alone
// accounts for the different list.
TEST(ExtAttrRun, ReadDescFromEaRebuildsTheListOnlyWithCreateFileFromEa) {
  for (bool create : {true, false}) {
    SmallBase base;
    REQUIRE_USER_XATTRS(base.inst().dir());
    base.Config(std::string("READDESCFROMEA\r\n") + (create ? "CREATEFILEFROMEA\r\n" : ""));
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    base.File("FILES/A.ZIP", "abc", "2020-01-02");
    base.File("FILES/b.zip", "abc", "2020-01-02");  // the list names it as spelled on disk
    ASSERT_TRUE(SetUserAttr(base.Path("FILES/A.ZIP"), ".COMMENTS", CommentsValue("Kept in EA")));
    // An attribute other than .COMMENTS gives no description, so b.zip must come out with the
    // placeholder text.
    ASSERT_TRUE(SetUserAttr(base.Path("FILES/b.zip"), "mime", "application/zip"));
    // The old list leaves out b.zip and contradicts the attribute of A.ZIP, so neither expected
    // line can come from it.
    base.Write("FILES/FILES.BBS", "A.ZIP   stale text\r\n");
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    if (create) {
      EXPECT_EQ(base.Read("FILES/FILES.BBS"),
                "A.ZIP        Kept in EA\r\nb.zip        <No Description available>\r\n");
    } else {
      // The three blanks after the name matter: a rewrite would pad the name column even if it
      // kept the text.
      EXPECT_EQ(base.Read("FILES/FILES.BBS"), "A.ZIP   stale text\r\n");
    }
    EXPECT_FALSE(base.Exists("FILES/FILES.B$$"));
  }
}

TEST(ExtAttrRun, WriteDescToEaFillsFilesWithoutAttributesOrAlways) {
  for (bool always : {false, true}) {
    SmallBase base;
    REQUIRE_USER_XATTRS(base.inst().dir());
    base.Config(always ? "WRITEDESCTOEA ALLWAY\r\n" : "WRITEDESCTOEA\r\n");
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    base.File("FILES/A.ZIP", "abc", "2020-01-02");
    base.File("FILES/B.ZIP", "abc", "2020-01-02");
    // This unrelated attribute is enough for B.ZIP to be passed over unless ALLWAY is given.
    ASSERT_TRUE(SetUserAttr(base.Path("FILES/B.ZIP"), "mime", "application/zip"));
    base.Write("FILES/FILES.BBS",
               "A.ZIP        First line\r\n                               second line\r\n"
               "B.ZIP        Has attributes\r\n");
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(base.Log(), "Writing descriptions to EAs")) << base.Log();
    // The line break and the indent below it become one blank in the stored value.
    EXPECT_EQ(GetUserAttr(base.Path("FILES/A.ZIP"), ".COMMENTS"),
              CommentsValue("First line second line"));
    bool found = false;
    const std::string b = GetUserAttr(base.Path("FILES/B.ZIP"), ".COMMENTS", &found);
    EXPECT_EQ(found, always);
    if (always) {
      EXPECT_EQ(b, CommentsValue("Has attributes"));
    }
    // Adding .COMMENTS under ALLWAY must leave the file's other attributes as they were.
    EXPECT_EQ(GetUserAttr(base.Path("FILES/B.ZIP"), "mime"), "application/zip");
  }
}

}  // namespace
