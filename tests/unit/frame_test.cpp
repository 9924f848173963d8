// The plug-in frame: the information record, the load message, help, and the two
// shapes of error output.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/test_platform.h"
#include "plugin/errors.h"
#include "plugin/plugin.h"
#include "tests/support/host_capture.h"

namespace {

using horalux::testsupport::Captured;
using horalux::testsupport::ResetHost;
using horalux::testsupport::SetHostVariable;
using horalux::testsupport::Utf8;

// Fixture for every test below: each test starts with an empty host capture, and the installed
// test platform is put back afterward, so help counters and captions a test leaves behind do not
// reach the next test.
class Frame : public ::testing::Test {
protected:
    // Resets the captured host first, then copies the installed TestPlatform by value into saved_;
    // TearDown writes that copy back before it resets the host again.
    void SetUp() override {
        ResetHost();
        saved_ = *horalux::platform::InstalledTestPlatform();
    }
    void TearDown() override {
        *horalux::platform::InstalledTestPlatform() = saved_;
        ResetHost();
    }
    // Copy of the installed platform taken in SetUp and written back in TearDown.
    horalux::platform::TestPlatform saved_;
};

// Turns a UTF-16 pointer into UTF-8 for comparison and prints "(null)" instead of reading through
// a null pointer, which the help case with a null name needs.
std::string Text(const char16_t* text) { return text == nullptr ? "(null)" : Utf8(text); }

TEST_F(Frame, InformationRecordHoldsTheSameValuesAtEveryCall) {
    horalux::PluginInfo* first = GetPluginInfo();
    ASSERT_NE(first, nullptr);
    // The host's fields at offsets 60, 64 and 72 are the host's: the plug-in leaves
    // whatever the host put there.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(first);
    // Marks the host's twenty bytes with 0xA5 and overwrites the name before the second call: that
    // call must return the same record, restore the name, and leave every marked byte as it was.
    std::memset(bytes + 60, 0xA5, 20);
    first->name = u"changed";
    horalux::PluginInfo* second = GetPluginInfo();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Text(second->name), "Horalux");
    EXPECT_EQ(Text(second->author), "The Horalux developers");
    EXPECT_EQ(Text(second->email), "horalux@users.noreply.example.org");
    EXPECT_EQ(Text(second->webPage), "https://horalux.example.org/");
    EXPECT_EQ(Text(second->description), "Horalux plugin");
    EXPECT_EQ(Text(second->functions), "@horalux");
    EXPECT_EQ(second->major, 0);
    EXPECT_EQ(second->minor, 90);
    EXPECT_EQ(second->build, 21);
    for (int i = 60; i < 80; ++i) EXPECT_EQ(bytes[i], 0xA5) << "offset " << i;
    // Writes zeros over the marked bytes after the checks, so later calls that get the same record
    // do not find the 0xA5 pattern.
    std::memset(bytes + 60, 0, 20);
}

// The three variables are joined and compared with "00": "0"+"0"+"" and "00"+""+"" both give it,
// while "1", a space, "yes please" or an empty _transient ("0" alone) do not.
TEST_F(Frame, LoadMessageOnlyWhenTheVariablesExpandToExactly00) {
    struct Case {
        const char16_t* transient;
        const char16_t* pipe;
        const char16_t* noLoadMessage;
        bool shown;
    };
    const Case cases[] = {
        {u"0", u"0", u"", true},      {u"0", u"0", u"1", false},  {u"0", u"0", u"0", false},
        {u"0", u"0", u" ", false},    {u"1", u"0", u"", false},   {u"0", u"1", u"", false},
        {u"", u"0", u"", false},      {u"00", u"", u"", true},    {u"0", u"0", u"yes please", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(std::u16string(u"_transient=") + c.transient + u" _pipe=" + c.pipe + u" noloadmsg=" +
                          c.noLoadMessage));
        ResetHost();
        SetHostVariable(u"_transient", c.transient);
        SetHostVariable(u"_pipe", c.pipe);
        SetHostVariable(u"noloadmsg", c.noLoadMessage);
        EXPECT_EQ(InitializePlugin(), 0);
        EXPECT_EQ(Utf8(Captured().standardOutput), c.shown ? "Horalux v0.90.21 loaded.\r\n" : "");
        EXPECT_EQ(Captured().standardError, u"");
    }
}

// The host's expansion takes no capacity; a long noloadmsg must not run past the
// plug-in's buffer (the sanitizer build would catch it).
TEST_F(Frame, LoadCheckSurvivesALongExpansion) {
    // An expansion of 4000 units is far longer than "00", so the answer is still 0 with no
    // message.
    SetHostVariable(u"noloadmsg", std::u16string(4000, u'x'));
    EXPECT_EQ(InitializePlugin(), 0);
    EXPECT_EQ(Captured().standardOutput, u"");
}

TEST_F(Frame, ShutdownDoesNothing) {
    EXPECT_EQ(ShutdownPlugin(), 0);
    EXPECT_EQ(Captured().standardOutput + Captured().standardError, u"");
}

TEST_F(Frame, HelpAnswersOnlyForItsOwnFunctionInAnyAsciiCase) {
    struct Case {
        const char16_t* name;
        int result;
    };
    // Only "@horalux" in any mix of ASCII capitals matches; a missing '@', a trailing space, a
    // name one letter short or long, a non-ASCII letter, empty text and null all give 0.
    const Case cases[] = {
        {u"@HORALUX", 1}, {u"@Horalux", 1}, {u"@horalux", 1},  {u"horalux", 0},   {u"@horalux ", 0},
        {u"", 0},         {u"@", 0},        {u"@horalu", 0},   {u"@horaluxx", 0},  {u"@HORALU\u212A", 0},
        {nullptr, 0},
    };
    horalux::platform::TestPlatform& p = *horalux::platform::InstalledTestPlatform();
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.name));
        // Cleared for each case so that it must equal the result: one help box for a match, none
        // otherwise.
        p.helpBoxes = 0;
        EXPECT_EQ(Help(c.name), c.result);
        EXPECT_EQ(p.helpBoxes, c.result);
    }
    // One more matching call fills the caption and text the platform records.
    Help(u"@horalux");
    EXPECT_EQ(Utf8(p.helpCaption), "Horalux Plugin Help");
    EXPECT_EQ(std::u16string(p.helpText), std::u16string(horalux::HelpText));
}

TEST_F(Frame, HelpTextHasItsThirtyOneLines) {
    const std::u16string text = horalux::HelpText;
    size_t lines = 0;
    // Counts line feeds; the first line ends in CR LF and the later ones, as the searches below
    // show, in a bare LF, so each adds exactly one.
    for (char16_t c : text) lines += c == u'\n';
    EXPECT_EQ(lines, 31u);
    EXPECT_EQ(text.rfind(u"@HORALUX[datetime,format] \r\n", 0), 0u);
    EXPECT_NE(text.find(u"\n%u\tISO 8601 day of the week, 1: Monday \u2014 7: Sunday\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\ndatetime\t\tin ISO format, YYYY-MM-DD hh:mm:ss  \nformat\t\tstring"), std::u16string::npos);
    EXPECT_EQ(text.substr(text.size() - 67), u"format string.  See the help for a full list of format specifiers.\n");
}

TEST_F(Frame, ErrorPrefixNamesThePluginAndInsideABatchFileTheFileAndLine) {
    struct Case {
        const char16_t* batch;
        const char* expected;
    };
    // "0" and "01" give the bare prefix; "1", "2" and an empty _batch add the batch file's name
    // and bracketed line, with the '%' in the name passed through as it is and two spaces after
    // the bracket.
    const Case cases[] = {
        {u"0", "Horalux plugin: "},
        {u"1", "Horalux plugin: C:\\jobs\\100% sure.btm [7]  "},
        {u"2", "Horalux plugin: C:\\jobs\\100% sure.btm [7]  "},
        {u"", "Horalux plugin: C:\\jobs\\100% sure.btm [7]  "},
        {u"01", "Horalux plugin: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.batch));
        ResetHost();
        SetHostVariable(u"_batch", c.batch);
        SetHostVariable(u"_batchname", u"C:\\jobs\\100% sure.btm");
        SetHostVariable(u"_batchline", u"7");
        EXPECT_EQ(horalux::WriteErrorPrefix(), 0);
        EXPECT_EQ(Utf8(Captured().standardError), c.expected);
        EXPECT_EQ(Captured().standardOutput, u"");
    }
}

TEST_F(Frame, PositionMarkerEchoesTheTextWithACaretUnderThePosition) {
    const char16_t text[] = u"2023-10-16 12:30 %Y";
    struct Case {
        size_t position;
        std::string caretLine;
    };
    // The caret line is the position's count of spaces and then '^'; position 19 is the terminator
    // of the 19-unit text, so its caret sits one column past the last character.
    const Case cases[] = {
        {0, "^"},
        {17, std::string(17, ' ') + "^"},
        {19, std::string(19, ' ') + "^"},  // the terminator: one column after the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ResetHost();
        EXPECT_EQ(horalux::WritePositionMarker(text, text + c.position), 0);
        EXPECT_EQ(Utf8(Captured().standardError), "\r\n2023-10-16 12:30 %Y\r\n" + c.caretLine + "\r\n");
    }
}

TEST_F(Frame, PositionMarkerGuardsWriteNothing) {
    const char16_t text[] = u"abc";
    // A null text or position gives -1 and a position before the text's start gives -2; no case
    // writes anything to standard error.
    EXPECT_EQ(horalux::WritePositionMarker(nullptr, text), -1);
    EXPECT_EQ(horalux::WritePositionMarker(text, nullptr), -1);
    EXPECT_EQ(horalux::WritePositionMarker(text + 1, text), -2);
    EXPECT_EQ(Captured().standardError, u"");
}

// The longest argument the host can pass has 8191 units; its terminator is column
// 8191, which still gets its caret.
TEST_F(Frame, PositionMarkerReachesTheTerminatorOfAFullArgument) {
    std::u16string text(8191, u'x');
    EXPECT_EQ(horalux::WritePositionMarker(text.c_str(), text.c_str() + 8191), 0);
    EXPECT_EQ(Captured().standardError, u"\r\n" + text + u"\r\n" + std::u16string(8191, u' ') + u"^\r\n");
}

}  // namespace
