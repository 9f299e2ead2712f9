/*
 * Checks that CActionManagerFileLogReader returns records newest first and passes over lines that
 * do not parse as a record. It reads the backup file only when the log holds fewer records than
 * the maximum. Each fixture test writes into its own scratch folder, either through
 * CActionLogFileWriter or as raw bytes built with LogLineBytes. It then reads the files back
 * through Read, using a filter that takes every record. The block-boundary and overlong-line cases
 * check how the reader walks the file from its end in 8192-byte blocks.
 */
#include "ActionLogTestSupport.h"
#include "support/TestPaths.h"

#include "engine/ActionLogFileWriter.h"
#include "engine/ActionManagerFileLogReader.h"

#include <gtest/gtest.h>

namespace {

class ActionLogReaderTest : public testing::Test {
protected:
    std::wstring Log() const { return m_scratch.Path(L"ActionLog.log"); }
    std::wstring Backup() const { return m_scratch.Path(L"ActionLog.bak"); }

    // Builds a new reader on the scratch folder for each call, so nothing carries over between
    // reads; maxRecords caps how many records come back.
    HRESULT Read(std::vector<CActionLogRecord>& records, DWORD maxRecords)
    {
        CActionLogReaderNullFilter all;
        return CActionManagerFileLogReader(m_scratch.Path().c_str()).Read(records, all, maxRecords);
    }

    // count lines named <prefix>0 (oldest) ... <prefix>count-1 (newest).
    static std::string Lines(const wchar_t* prefix, int count)
    {
        std::string bytes;
        // Each piece is a whole record with its LF, formatted with the fixed writer identity, so
        // pieces concatenate straight into a valid file.
        for (int i = 0; i < count; ++i) bytes += LogLineBytes(LogItem(Format(L"%ls%d", prefix, i)));
        return bytes;
    }

    // Log and Backup both name files inside this folder.
    ScratchFolder m_scratch;
};

// Whatever text the writer is given reads back as the writer wrote it (line breaks removed).
TEST_F(ActionLogReaderTest, EveryWrittenLineReadsBack)
{
    // Each pair is the text given and the text expected back: commas and quotes survive quoting,
    // while CR and LF are dropped, so "CR LF\r\n inside\r\n" returns as "CR LF inside".
    const std::pair<std::wstring, std::wstring> texts[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L"a,b,c", L"a,b,c"},
        {L"\"", L"\""},
        {L"\"\"", L"\"\""},
        {L"\",", L"\","},
        {L",\"", L",\""},
        {L"ends with a quote\"", L"ends with a quote\""},
        {L"\"starts with one", L"\"starts with one"},
        {L"say \"hi\", then go", L"say \"hi\", then go"},
        {L"\",\",\"", L"\",\",\""},
        {L"会議室,\"Ａ\"", L"会議室,\"Ａ\""},
        {L"CR LF\r\n inside\r\n", L"CR LF inside"},
        {L"\U0001F600 non-BMP", L"\U0001F600 non-BMP"},
    };
    std::vector<CActionItem> items;
    for (const auto& text : texts) {
        // The same text goes into the display name, host name and message, so three separately
        // quoted fields are checked for each case.
        CActionItem item = LogItem(text.first, ActionItemFailed);
        item.Host.HostName = text.first;
        item.Message = text.first;
        item.StartTime = -1;  // written as unsigned; must still come back
        item.Result = E_ACCESSDENIED;
        items.push_back(item);
        // A new writer per item with a 10 MB limit, far above what these lines fill, so no
        // rotation happens and every line stays in the log file.
        ASSERT_EQ(CActionLogFileWriter(m_scratch.Path().c_str(), 10).Write(item), S_OK);
    }
    std::vector<CActionLogRecord> records;
    ASSERT_EQ(Read(records, 1000), S_OK);
    // One record per written line: even the empty-text line is a full record.
    ASSERT_EQ(records.size(), std::size(texts));
    for (size_t i = 0; i < records.size(); ++i) {
        const CActionLogRecord& r = records[records.size() - 1 - i];  // newest first
        const CActionItem& item = items[i];
        SCOPED_TRACE(ToUtf8(texts[i].first));
        EXPECT_EQ(r.DisplayName, texts[i].second);
        EXPECT_EQ(r.HostName, texts[i].second);
        EXPECT_EQ(r.Message, texts[i].second);
        EXPECT_EQ(r.Type, item.Type);
        EXPECT_TRUE(GuidEquals(r.HostId, item.Host.HostId));
        EXPECT_EQ(r.StartTime, -1);
        EXPECT_EQ(r.EndTime, item.EndTime);
        EXPECT_EQ(r.State, item.State);
        EXPECT_TRUE(GuidEquals(r.PluginId, item.PluginId));
        // The result comes back as the DWORD bit pattern of the HRESULT.
        EXPECT_EQ(r.Result, static_cast<DWORD>(E_ACCESSDENIED));
        // The real writer stamps its own process and thread, unlike the fixed identity that
        // LogLineBytes uses.
        EXPECT_EQ(r.ProcessId, GetCurrentProcessId());
        EXPECT_EQ(r.ThreadId, GetCurrentThreadId());
        EXPECT_FALSE(r.ProgramName.empty());
    }
}

// A quoted field may hold commas and doubled quotes, and an empty line is one empty field. A quote
// left open, or text after a closing quote as in "a"b, makes the whole line fail.
TEST(SplitCsvLine, Fields)
{
    struct Case {
        const wchar_t* line;
        HRESULT expected;
        std::vector<std::wstring> fields;
    };
    const Case cases[] = {
        {L"a,b,c", S_OK, {L"a", L"b", L"c"}},
        {L"", S_OK, {L""}},
        {L"a,,", S_OK, {L"a", L"", L""}},
        {L"\"a,b\",c", S_OK, {L"a,b", L"c"}},
        {L"\"say \"\"hi\"\"\",x", S_OK, {L"say \"hi\"", L"x"}},
        {L"\"\"\"\"", S_OK, {L"\""}},
        {L"\"\"", S_OK, {L""}},
        {L"\"\"\",\"", S_OK, {L"\","}},
        {L"\"open", E_FAIL, {}},
        {L"\"a\"b,c", E_FAIL, {}},
        {L"\"", E_FAIL, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> fields;
        EXPECT_EQ(SplitCsvLine(c.line, fields), c.expected) << ToUtf8(c.line);
        // Fields are only compared on success; for a failing line only the result is checked.
        if (c.expected == S_OK) { EXPECT_EQ(fields, c.fields) << ToUtf8(c.line); }
    }
}

// A line is no record unless it has 14 fields of proper CSV in UTF-8; such lines are passed over, the rest read.
TEST_F(ActionLogReaderTest, LinesThatAreNoRecordAreSkipped)
{
    std::string bytes = LogLineBytes(LogItem(L"oldest"));
    bytes += "\n";                                  // empty line
    bytes += "hand,edited\n";                      // too few fields
    // The quote that opens the second field closes before x, and text follows the closing quote,
    // so the line is not proper CSV.
    bytes += "3,\"unclosed,\"x\",1,2,3,4,5,6,7,8,9,10,11\n";
    bytes += "3,\"\xFF\xFE\",b,c,d,e,f,g,h,i,j,k,l,m\n";  // no UTF-8
    bytes += LogLineBytes(LogItem(L"newest"));
    // No LF ends the file: the unfinished last line is still examined and dropped, not taken as a
    // record.
    bytes += "3,\"partial line being writ";           // a writer's line, half there
    ASSERT_TRUE(WriteRawFile(Log(), bytes));
    std::vector<CActionLogRecord> records;
    ASSERT_EQ(Read(records, 100), S_OK);
    // Only the two LogLineBytes lines count; none of the other five lines yields a record.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].DisplayName, L"newest");
    EXPECT_EQ(records[1].DisplayName, L"oldest");
}

// An LF right at either side of a block boundary, a line longer than a block, and a last line without LF.
TEST_F(ActionLogReaderTest, LinesAcrossBlockBoundaries)
{
    const std::string tail = LogLineBytes(LogItem(L"tail"));
    struct Case {
        const char* name;
        long lfOffsetFromEnd;  // where the LF before the tail region lies, counted from the file's end
    };
    // The last block is the file's final 8192 bytes: an LF at offset 8192 from the end is its first byte, one at
    // 8193 the last byte of the block before.
    const Case cases[] = {{"LF first byte of the last block", 8192}, {"LF last byte of the block before", 8193},
                          {"LF just inside", 8191}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // [older lines][filler line ending with LF at the chosen offset][padding line][tail]
        const std::string older = Lines(L"older", 20);
        // For offset 8192, 8191 bytes must follow the LF, and they are the padding line plus the
        // tail.
        const size_t afterLf = static_cast<size_t>(c.lfOffsetFromEnd) - 1;  // bytes after the LF
        ASSERT_GT(afterLf, tail.size());
        CActionItem padding = LogItem(L"padding");
        padding.Message.clear();
        // Length of the padding line with an empty message; each ASCII 'p' added to the message
        // then adds exactly one byte.
        const size_t plain = LogLineBytes(padding).size();
        // Sizes the message so that the padding line and the tail together fill exactly afterLf
        // bytes.
        padding.Message.assign(afterLf - tail.size() - plain, L'p');
        const std::string paddingLine = LogLineBytes(padding);
        ASSERT_EQ(paddingLine.size() + tail.size(), afterLf);
        const std::string file = older + paddingLine + tail;
        // Confirms the LF ending older19 sits at the chosen distance from the end.
        ASSERT_EQ(file[file.size() - c.lfOffsetFromEnd], '\n');
        ASSERT_TRUE(WriteRawFile(Log(), file));

        std::vector<CActionLogRecord> records;
        ASSERT_EQ(Read(records, 100), S_OK);
        // 20 older lines, plus the padding line and the tail.
        ASSERT_EQ(records.size(), 22u);
        EXPECT_EQ(records[0].DisplayName, L"tail");
        EXPECT_EQ(records[1].DisplayName, L"padding");
        // The padding message comes back whole even though its line crosses a block boundary.
        EXPECT_EQ(records[1].Message.size(), padding.Message.size());
        EXPECT_EQ(records[2].DisplayName, L"older19");
        EXPECT_EQ(records[21].DisplayName, L"older0");
    }

    CActionItem longLine = LogItem(L"long");
    longLine.Message.assign(20000, L'長');  // 60,000 bytes: across eight blocks
    std::string file = Lines(L"before", 3) + LogLineBytes(longLine) + LogLineBytes(LogItem(L"last"));
    file.pop_back();  // the last line without its LF
    ASSERT_TRUE(WriteRawFile(Log(), file));
    std::vector<CActionLogRecord> records;
    ASSERT_EQ(Read(records, 100), S_OK);
    // The three before lines, the long line and the unterminated last line.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].DisplayName, L"last");
    EXPECT_EQ(records[1].Message, longLine.Message);
    EXPECT_EQ(records[4].DisplayName, L"before0");
}

// A line far longer than any record (a damaged or foreign file) is passed over without gathering it whole.
TEST_F(ActionLogReaderTest, OverlongLineIsSkipped)
{
    // One byte past the limit, and a line several times the limit that spans many blocks.
    for (const size_t length : {kMaxActionLogLineBytes + 1, 3 * kMaxActionLogLineBytes + 5000}) {
        SCOPED_TRACE(length);
        const std::string file = Lines(L"older", 5) + std::string(length, 'x') + "\n" + Lines(L"newer", 2);
        ASSERT_TRUE(WriteRawFile(Log(), file));
        std::vector<CActionLogRecord> records;
        ASSERT_EQ(Read(records, 100), S_OK);
        // 5 older lines plus 2 newer ones; the x line yields nothing.
        ASSERT_EQ(records.size(), 7u);
        EXPECT_EQ(records[0].DisplayName, L"newer1");
        EXPECT_EQ(records[2].DisplayName, L"older4");
        EXPECT_EQ(records[6].DisplayName, L"older0");
    }
    // At the very start of the file too.
    ASSERT_TRUE(WriteRawFile(Log(), std::string(kMaxActionLogLineBytes + 10, 'y') + "\n" + Lines(L"only", 1)));
    std::vector<CActionLogRecord> records;
    ASSERT_EQ(Read(records, 100), S_OK);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].DisplayName, L"only0");
}

TEST_F(ActionLogReaderTest, NewestFirstAcrossLogAndBackup)
{
    struct Case {
        const char* name;
        int logLines;
        int backupLines;
        DWORD max;
        size_t expected;
        const wchar_t* first;
        const wchar_t* last;
    };
    // In the second case, 10 records come from the log and the newest 990 of the 2000 backup
    // lines, bak1999 down to bak1010. With a maximum of 0 nothing is read, yet S_OK still comes
    // back.
    const Case cases[] = {
        {"the log alone is enough", 1500, 0, 1000, 1000, L"log1499", L"log500"},
        {"the rest from the backup", 10, 2000, 1000, 1000, L"log9", L"bak1010"},
        {"both together are fewer", 3, 4, 1000, 7, L"log2", L"bak0"},
        {"maximum 0", 3, 4, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteRawFile(Log(), Lines(L"log", c.logLines)));
        // Removes any backup left by the previous case, so a case without backup lines has none.
        DeleteFileW(Backup().c_str());
        if (c.backupLines) { ASSERT_TRUE(WriteRawFile(Backup(), Lines(L"bak", c.backupLines))); }
        std::vector<CActionLogRecord> records;
        ASSERT_EQ(Read(records, c.max), S_OK);
        ASSERT_EQ(records.size(), c.expected);
        if (c.first) { EXPECT_EQ(records.front().DisplayName, c.first); }
        if (c.last) { EXPECT_EQ(records.back().DisplayName, c.last); }
    }
}

// A full log never opens the backup: here the backup cannot be opened at all.
TEST_F(ActionLogReaderTest, FullLogLeavesTheBackupAlone)
{
    ASSERT_TRUE(WriteRawFile(Log(), Lines(L"log", 20)));
    ASSERT_TRUE(WriteRawFile(Backup(), Lines(L"bak", 20)));
    // Share mode 0 keeps anyone else from opening the backup while this handle is held.
    ScopedHandle locked(CreateFileW(Backup().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked.IsValid());
    std::vector<CActionLogRecord> records;
    // 20 records fill the maximum from the log alone, so the locked backup is never opened.
    EXPECT_EQ(Read(records, 20), S_OK);
    EXPECT_EQ(records.size(), 20u);
    records.clear();
    EXPECT_TRUE(FAILED(Read(records, 21))) << "the backup is read when the log is not enough";
    EXPECT_EQ(records.size(), 20u) << "what was read before the failure stays";
}

TEST_F(ActionLogReaderTest, NoLogFile)
{
    std::vector<CActionLogRecord> records;
    // A folder with no log file gives S_FALSE rather than a failure.
    EXPECT_EQ(CActionManagerFileLogReader(m_scratch.Path(L"missing").c_str())
                  .Read(records, *std::make_unique<CActionLogReaderNullFilter>(), 10),
              S_FALSE);
    ASSERT_TRUE(WriteRawFile(Backup(), Lines(L"bak", 3)));
    EXPECT_EQ(Read(records, 10), S_FALSE) << "a backup alone is not read";
    EXPECT_TRUE(records.empty());
}

TEST_F(ActionLogReaderTest, FilterChoosesTheRecords)
{
    std::string bytes;
    for (int i = 0; i < 10; ++i) {
        // Odd i fail and even i succeed, so the failed lines are h1, h3, h5, h7 and h9.
        bytes += LogLineBytes(LogItem(Format(L"h%d", i), i % 2 ? ActionItemFailed : ActionItemSucceeded));
    }
    ASSERT_TRUE(WriteRawFile(Log(), bytes));
    class FailedOnly : public CActionLogReaderFilter {
    public:
        BOOL Accept(const CActionLogRecord& record) override { return record.State == ActionItemFailed; }
    } filter;
    std::vector<CActionLogRecord> records;
    // The maximum counts accepted records: newest first, the three failed ones are h9, h7 and h5.
    ASSERT_EQ(CActionManagerFileLogReader(m_scratch.Path().c_str()).Read(records, filter, 3), S_OK);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].DisplayName, L"h9");
    EXPECT_EQ(records[2].DisplayName, L"h5");
}

} // namespace
