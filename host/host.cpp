// The command processor of the stand-in host: options, variables, expansion,
// commands, batch files and the calls of variable functions.
#include "host/host.h"

#include <cstring>

#include "horalux/utf8.h"

namespace takecmd {

namespace {

// A function's buffer always has this many units. The text put into it ends at unit 8191 at the
// latest, so the last unit can stay NUL.
constexpr size_t LineCapacity = 8192;      // units of a command line and of a function's buffer
// This code is also what ExitCodeOf returns for any result other than 0, -1 or 1, and what unknown
// commands and unreadable batch files return.
constexpr int ExitUsage = 3;               // bad options, a plug-in that does not load

// A variable set with set or --set. Its value is never empty, because SetVariable removes a
// variable instead of storing an empty value.
struct Variable {
    std::u16string name;
    std::u16string value;
};

// A depth of 0 means no batch file is running. RunBatchFile saves the outer context and restores
// it, so nested calls unwind. line counts the lines of the current file, starting at 1.
struct BatchContext {
    int depth = 0;
    std::u16string name;
    unsigned line = 0;
};

// Plug-ins are kept in load order, and UnloadAll walks them in reverse. transient is set once, in
// HostMain, before any plug-in loads.
struct HostState {
    std::vector<Variable> variables;
    std::vector<PluginModule> plugins;
    BatchContext batch;
    bool transient = false;
};

// A function-local static, created on first use and shared by every function in this file.
HostState& State() {
    static HostState state;
    return state;
}

// Only ASCII A–Z fold, for example 'A' (65) becomes 'a' (97). Every other unit is unchanged, so
// non-ASCII letters compare exactly.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::u16string Lowered(std::u16string text) {
    for (char16_t& c : text) c = Lower(c);
    return text;
}

bool IsNameCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$';
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// A trailing CR is dropped as well, so lines split at LF from CRLF text lose their CR. A leading
// CR is kept.
std::u16string Trimmed(const std::u16string& text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsBlank(text[start])) ++start;
    while (end > start && (IsBlank(text[end - 1]) || text[end - 1] == u'\r')) --end;
    return text.substr(start, end - start);
}

// The do-while makes 0 give "0". Digits are prepended: 120 builds "0", then "20", then "120".
std::u16string Number(unsigned long long value) {
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

void WriteError(const std::u16string& message) { WriteText(StandardErrorHandle(), u"TakeCmd: " + message + u"\n"); }

// Consulted only after the set variables, so a set variable of the same name hides these.
// _batchline gives "-1" outside a batch file, and _pipe is always "0".
std::u16string InternalVariable(const std::u16string& name, bool& known) {
    const HostState& s = State();
    known = true;
    if (SameName(name, u"_batch")) return Number(unsigned(s.batch.depth));
    if (SameName(name, u"_batchname")) return s.batch.depth > 0 ? s.batch.name : u"";
    if (SameName(name, u"_batchline")) return s.batch.depth > 0 ? Number(s.batch.line) : u"-1";
    if (SameName(name, u"_transient")) return s.transient ? u"1" : u"0";
    if (SameName(name, u"_pipe")) return u"0";
    known = false;
    return u"";
}

// A variable function that some loaded plug-in lists, or nullptr.
VariableFunction FindFunction(const std::u16string& name) {
    // Plug-ins are scanned in load order. The first one that lists @name and also exports the
    // function wins.
    for (const PluginModule& module : State().plugins) {
        const char* record = static_cast<const char*>(module.getPluginInfo());
        const char16_t* list = nullptr;
        // Copies the pointer at byte 40 of the information record, the field WriteInfo prints as
        // "functions". memcpy makes no alignment assumption about the record.
        if (record != nullptr) std::memcpy(&list, record + 40, sizeof list);
        if (list == nullptr) continue;
        // The list names functions separated by commas; variable functions carry '@'.
        std::u16string entries(list);
        size_t start = 0;
        // The test is <= so an empty entry after a final comma is still looked at. The loop ends
        // once start passes the end by one.
        while (start <= entries.size()) {
            size_t end = entries.find(u',', start);
            if (end == std::u16string::npos) end = entries.size();
            std::u16string entry = Trimmed(entries.substr(start, end - start));
            if (SameName(entry, u"@" + name)) {
                // When an entry is listed but not exported, the scan goes on with the remaining
                // entries and plug-ins.
                if (VariableFunction f = FindPluginFunction(module, name)) return f;
            }
            start = end + 1;
        }
    }
    return nullptr;
}

// Calls the variable function @name with `arguments` in a buffer of the host's size.
bool CallFunction(const std::u16string& name, const std::u16string& arguments, std::u16string& result) {
    // An unknown function writes its own error. A function that returns nonzero gives false with
    // no message from the host, and result is left untouched.
    VariableFunction f = FindFunction(name);
    if (f == nullptr) {
        WriteError(u"Unknown function \"@" + name + u"\"");
        return false;
    }
    std::u16string buffer(LineCapacity, u'\0');
    // Replaces the first units with the whole argument text. The NUL written next then ends the
    // text at 8191 units at most.
    buffer.replace(0, arguments.size() < LineCapacity ? arguments.size() : LineCapacity - 1, arguments);
    buffer[LineCapacity - 1] = 0;
    if (f(&buffer[0]) != 0) return false;
    // The function's result is whatever it left in the buffer, read up to the first NUL.
    result.assign(buffer.c_str());
    return true;
}

// The position of the ']' that closes the '[' at `open`, or npos.
size_t MatchingBracket(const std::u16string& text, size_t open) {
    // Counts nesting from the '[' at open. For "[a[b]c]" with open at 0, depth goes 1, 2, 1 and
    // the result is 6. An unbalanced text gives npos.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == u'[') ++depth;
        else if (text[i] == u']' && --depth == 0) return i;
    }
    return std::u16string::npos;
}

void WriteInfo(const PluginModule& module) {
    // Prints the file name (after the last slash or backslash), then each field of the record with
    // its byte offset. The record holds six text pointers at 0–40, four 32-bit numbers at 48–60,
    // and two 64-bit values at 64 and 72.
    const char* record = static_cast<const char*>(module.getPluginInfo());
    const size_t slash = module.path.find_last_of(u"\\/");
    std::u16string out = (slash == std::u16string::npos ? module.path : module.path.substr(slash + 1)) + u"\n";
    if (record == nullptr) {
        WriteText(StandardOutputHandle(), out + u"  (no information record)\n");
        return;
    }
    static const char16_t* const textFields[] = {u"name", u"author", u"email", u"web page", u"description",
                                                 u"functions"};
    auto line = [&out](unsigned offset, const char16_t* field, const std::u16string& value) {
        std::u16string o = Number(offset);
        // The offset is right-aligned in four columns and the field name padded to 13. Offset 8
        // gives "   8  author" followed by seven blanks.
        out += std::u16string(4 - o.size(), u' ') + o + u"  " + field;
        out += std::u16string(13 - std::char_traits<char16_t>::length(field), u' ') + value + u"\n";
    };
    for (unsigned i = 0; i < 6; ++i) {
        const char16_t* text = nullptr;
        std::memcpy(&text, record + 8 * i, sizeof text);
        line(8 * i, textFields[i], text != nullptr ? std::u16string(text) : u"(null)");
    }
    static const char16_t* const numberFields[] = {u"major", u"minor", u"build", u"alignment"};
    for (unsigned i = 0; i < 4; ++i) {
        int32_t value = 0;
        std::memcpy(&value, record + 48 + 4 * i, sizeof value);
        // A negative value is widened before negation, so even INT32_MIN prints its magnitude; -5
        // prints "-5".
        line(48 + 4 * i, numberFields[i], value < 0 ? u"-" + Number(0ull - uint64_t(int64_t(value))) : Number(unsigned(value)));
    }
    for (unsigned i = 0; i < 2; ++i) {
        uint64_t value = 0;
        std::memcpy(&value, record + 64 + 8 * i, sizeof value);
        std::u16string hex;
        // Sixteen upper-case hex digits, zero-padded, taken from bits 60 down to 0.
        for (int shift = 60; shift >= 0; shift -= 4) hex += char16_t(u"0123456789ABCDEF"[(value >> shift) & 15]);
        line(64 + 8 * i, u"host data", u"0x" + hex);
    }
    WriteText(StandardOutputHandle(), out);
}

int RunLine(const std::u16string& line);

// Lines are split at LF, and RunLine's trimming removes their CRs. Every line runs even after one
// fails. The result is the last nonzero result of any line, or 0.
int RunBatchFile(const std::u16string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        WriteError(u"Cannot read the batch file \"" + path + u"\"");
        return ExitUsage;
    }
    // Drops a UTF-8 byte order mark before decoding.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    const std::u16string text = FromUtf8(bytes);
    HostState& s = State();
    const BatchContext outer = s.batch;
    s.batch.depth = outer.depth + 1;
    s.batch.name = FullPath(path);
    s.batch.line = 0;
    int result = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        // Incremented before the line runs, so the first line reads 1 in %_batchline.
        ++s.batch.line;
        int r = RunLine(text.substr(start, end - start));
        if (r != 0) result = r;
        start = end + 1;
    }
    // Restored even when lines failed, so after a nested call the caller's name and line are back.
    s.batch = outer;
    return result;
}

bool EndsWithIgnoringCase(const std::u16string& text, const std::u16string& suffix) {
    return text.size() >= suffix.size() && SameName(text.substr(text.size() - suffix.size()), suffix);
}

int RunLine(const std::u16string& rawLine) {
    std::u16string line = Trimmed(rawLine);
    // Only one leading '@' is dropped, with the blanks after it. Empty lines and lines starting
    // with "::" do nothing.
    if (!line.empty() && line[0] == u'@') line = Trimmed(line.substr(1));
    if (line.empty() || line.compare(0, 2, u"::") == 0) return 0;
    // The command word ends at a blank, or, when it is quoted, at its closing quote.
    size_t split = 0;
    std::u16string word;
    if (line[0] == u'"') {
        split = line.find(u'"', 1);
        if (split == std::u16string::npos) split = line.size();
        word = line.substr(1, split - 1);
        // Skips the closing quote. The line "\"a b.btm\" x" gives the word "a b.btm", and the rest
        // is "x".
        if (split < line.size()) ++split;
    } else {
        while (split < line.size() && !IsBlank(line[split])) ++split;
        word = line.substr(0, split);
    }
    const std::u16string command = Lowered(word);
    // Skips only the single unit that ended the word, so "echo  hi" leaves " hi" and prints the
    // extra blank.
    std::u16string rest = split < line.size() ? line.substr(split + 1) : u"";
    if (command == u"rem") return 0;
    // "echo." behaves like echo; with no rest it prints an empty line.
    if (command == u"echo" || command == u"echo.") {
        bool failed = false;
        std::u16string text = Expand(rest, failed, LineCapacity);
        if (failed) return 1;
        WriteText(StandardOutputHandle(), text + u"\n");
        return 0;
    }
    if (command == u"set") {
        size_t equals = rest.find(u'=');
        if (equals == std::u16string::npos) {
            WriteError(u"Usage: set NAME=VALUE");
            return ExitUsage;
        }
        bool failed = false;
        // Only the value is expanded; the name is trimmed as written. An empty expansion removes
        // the variable.
        std::u16string value = Expand(rest.substr(equals + 1), failed, LineCapacity);
        if (failed) return 1;
        SetVariable(Trimmed(rest.substr(0, equals)), value);
        return 0;
    }
    if (command == u"help") {
        const std::u16string name = Trimmed(rest);
        // The first plug-in whose help returns 1 for the name answers it; any other return moves
        // on to the next.
        for (const PluginModule& module : State().plugins) {
            if (module.help != nullptr && module.help(name.c_str()) == 1) return 0;
        }
        WriteError(u"No help for \"" + name + u"\"");
        return 1;
    }
    if (command == u"info") {
        for (const PluginModule& module : State().plugins) WriteInfo(module);
        return 0;
    }
    if (command == u"call") return RunBatchFile(Trimmed(rest));
    // A command word naming a batch file runs it like call, and the rest of the line is not passed
    // to it.
    if (EndsWithIgnoringCase(command, u".btm") || EndsWithIgnoringCase(command, u".bat") ||
        EndsWithIgnoringCase(command, u".cmd")) {
        return RunBatchFile(word);
    }
    WriteError(u"Unknown command \"" + word + u"\"");
    return ExitUsage;
}

// Splits text into lines at U+000A; a U+000D before it belongs to the line end.
std::vector<std::u16string> Lines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && end < text.size() && text[stop - 1] == u'\r') --stop;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

// Maps a function's result (0, -1, 1) to the exit code (0, 1, 2).
int ExitCodeOf(int result) { return result == 0 ? 0 : result == -1 ? 1 : result == 1 ? 2 : ExitUsage; }

// Calls the function once per line of standard input; writes the result code, a
// tab and the buffer after the call (the result, or the unchanged argument text).
int RunBulk(VariableFunction f, bool utf16) {
    std::string bytes;
    ReadStandardInput(bytes);
    std::u16string text;
    if (utf16) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        }
    } else {
        text = FromUtf8(bytes);
    }
    std::u16string buffer(LineCapacity, u'\0');
    int worst = 0;
    for (const std::u16string& line : Lines(text)) {
        // The buffer is zeroed before each line, so each call starts from an empty buffer.
        std::fill(buffer.begin(), buffer.end(), u'\0');
        buffer.replace(0, line.size() < LineCapacity ? line.size() : LineCapacity - 1, line);
        buffer[LineCapacity - 1] = 0;
        int result = f(&buffer[0]);
        if (result != 0) worst = ExitCodeOf(result);
        // A negative result keeps its sign, so -1 writes "-1", a tab and the buffer.
        std::u16string code = result < 0 ? u"-" + Number(unsigned(-result)) : Number(unsigned(result));
        WriteText(StandardOutputHandle(), code + u"\t" + std::u16string(buffer.c_str()) + u"\n");
    }
    return worst;
}

int CallOnce(VariableFunction f, const std::u16string& text) {
    // The text and its NUL must fit, so at most 8191 units are accepted. The buffer is printed
    // only when the result is 0.
    if (text.size() >= LineCapacity) {
        WriteError(u"The argument text is longer than 8191 units");
        return ExitUsage;
    }
    std::u16string buffer(LineCapacity, u'\0');
    buffer.replace(0, text.size(), text);
    int result = f(&buffer[0]);
    if (result == 0) WriteText(StandardOutputHandle(), std::u16string(buffer.c_str()) + u"\n");
    return ExitCodeOf(result);
}

const char16_t Usage[] =
    u"Usage: tchost [OPTION...] [COMMAND...]\n"
    u"A stand-in for the Take Command host that loads and drives plug-ins.\n"
    u"\n"
    u"  --plugin FILE      load FILE as a plug-in as well\n"
    u"  --only             load only the plug-ins named with --plugin\n"
    u"  --set NAME=VALUE   set a variable before the plug-ins load\n"
    u"  --utf16            write (and, in bulk mode, read) UTF-16LE instead of UTF-8\n"
    u"  --call @NAME TEXT  call a variable function with TEXT verbatim; exit 0, 1 or 2\n"
    u"                     for the results 0, -1 and 1\n"
    u"  --call @NAME       bulk mode: one call per line of standard input, written\n"
    u"                     back as the result code, a tab and the buffer\n"
    u"\n"
    u"Commands (the arguments form one command line; without any, standard input\n"
    u"is read as command lines): echo TEXT, set NAME=VALUE, help NAME, info,\n"
    u"call FILE, FILE.btm. %NAME, %[NAME], %% and %@NAME[...] are expanded.\n";

void UnloadAll() {
    HostState& s = State();
    // Plug-ins unload in reverse load order, each shut down before its library is freed.
    for (auto it = s.plugins.rbegin(); it != s.plugins.rend(); ++it) {
        if (it->shutdown != nullptr) it->shutdown();
        FreePluginLibrary(*it);
    }
    s.plugins.clear();
}

}  // namespace

// Any existing variable of that name (ignoring case) is removed first. The new spelling and value
// then go to the end of the list.
void SetVariable(const std::u16string& name, const std::u16string& value) {
    auto& variables = State().variables;
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        if (SameName(it->name, name)) {
            variables.erase(it);
            break;
        }
    }
    if (!value.empty()) variables.push_back(Variable{name, value});
}

std::u16string VariableValue(const std::u16string& name) {
    for (const Variable& v : State().variables) {
        if (SameName(v.name, name)) return v.value;
    }
    bool known = false;
    std::u16string value = InternalVariable(name, known);
    if (known) return value;
    return EnvironmentVariable(name);
}

// A single pass from left to right; substituted values are not expanded again. %[NAME] ends at the
// first ']' with no nesting. "%%x" gives "%x", and a '%' before any other unit stays as it is.
std::u16string Expand(const std::u16string& text, bool& failed, size_t capacity) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
        // next is 0 at the end of the text, and also at a NUL unit, so a '%' there is kept
        // literally.
        if (c != u'%' || next == 0) {
            out += c;
            ++i;
        } else if (next == u'%') {
            out += u'%';
            i += 2;
        } else if (next == u'[') {
            size_t close = text.find(u']', i + 2);
            if (close == std::u16string::npos) {
                out += c;
                ++i;
            } else {
                out += VariableValue(text.substr(i + 2, close - i - 2));
                i = close + 1;
            }
        } else if (next == u'@') {
            size_t nameEnd = i + 2;
            while (nameEnd < text.size() && IsNameCharacter(text[nameEnd])) ++nameEnd;
            size_t close = nameEnd < text.size() && text[nameEnd] == u'[' ? MatchingBracket(text, nameEnd)
                                                                           : std::u16string::npos;
            // A '%@' with no name, or with no '[' and matching ']', is kept as a literal '%'.
            if (nameEnd == i + 2 || close == std::u16string::npos) {
                out += c;
                ++i;
                continue;
            }
            // Arguments are expanded on their own first, cut at 8191 units, so "%@f[%a]" calls f
            // with a's value.
            std::u16string arguments = Expand(text.substr(nameEnd + 1, close - nameEnd - 1), failed, LineCapacity);
            std::u16string result;
            // Once any function has failed, later functions are not called, but the expansion goes
            // on without their results. The name is passed without '@'.
            if (!failed && !CallFunction(text.substr(i + 2, nameEnd - i - 2), arguments, result)) failed = true;
            out += result;
            i = close + 1;
        } else if (IsNameCharacter(next)) {
            size_t end = i + 1;
            while (end < text.size() && IsNameCharacter(text[end])) ++end;
            out += VariableValue(text.substr(i + 1, end - i - 1));
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    // A capacity of 0 means no cut. Otherwise 9000 units with capacity 8192 keep 8191.
    if (capacity > 0 && out.size() >= capacity) out.resize(capacity - 1);
    return out;
}

std::u16string FromUtf8(const std::string& bytes) {
    std::u16string text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    while (p < end) {
        char32_t cp = horalux::DecodeUtf8(p, end);
        // Code points above U+FFFF become a surrogate pair. DecodeUtf8 advances p.
        if (cp > 0xFFFF) {
            text += horalux::HighSurrogate(cp);
            text += horalux::LowSurrogate(cp);
        } else {
            text += char16_t(cp);
        }
    }
    return text;
}

std::string ToUtf8(const std::u16string& text) {
    std::string bytes;
    const char16_t* p = text.c_str();
    const char16_t* const end = p + text.size();
    while (p < end) {
        char encoded[4];
        // NextCodePoint advances p past one code point, which is encoded in up to four bytes.
        bytes.append(encoded, size_t(horalux::EncodeUtf8(horalux::NextCodePoint(p), encoded)));
    }
    return bytes;
}

int HostMain(const std::vector<std::u16string>& arguments) {
    std::vector<std::u16string> pluginPaths;
    std::vector<std::u16string> commandWords;
    bool onlyNamed = false;
    bool utf16 = false;
    bool calling = false;
    std::u16string callName;
    bool callHasText = false;
    std::u16string callText;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Options are read only until the first command word; after it, every argument, even
        // "--plugin", belongs to the command.
        if (!commandWords.empty()) {
            commandWords.push_back(a);
        } else if (a == u"--plugin" && hasValue) {
            pluginPaths.push_back(arguments[++i]);
        } else if (a == u"--only") {
            onlyNamed = true;
        } else if (a == u"--set" && hasValue) {
            const std::u16string& assignment = arguments[++i];
            size_t equals = assignment.find(u'=');
            if (equals == std::u16string::npos) {
                WriteError(u"--set needs NAME=VALUE");
                return ExitUsage;
            }
            SetVariable(assignment.substr(0, equals), assignment.substr(equals + 1));
        } else if (a == u"--utf16") {
            utf16 = true;
        } else if (a == u"--call" && hasValue) {
            calling = true;
            callName = arguments[++i];
            // --call takes a name and at most one text. Any argument after them is refused.
            if (i + 1 < arguments.size()) {
                callHasText = true;
                callText = arguments[++i];
            }
            if (i + 1 < arguments.size()) {
                WriteError(u"--call takes one TEXT; quote it");
                return ExitUsage;
            }
        } else if (a == u"--help" || a == u"-h" || a == u"/?") {
            WriteText(StandardOutputHandle(), Usage);
            return 0;
        } else if (a.size() > 1 && a[0] == u'-' && a[1] == u'-') {
            WriteError(u"Unknown option \"" + a + u"\"; see --help");
            return ExitUsage;
        } else {
            commandWords.push_back(a);
        }
    }
    SetEncoding(utf16 ? Encoding::Utf16 : Encoding::Utf8);
    if (calling && (callName.empty() || callName[0] != u'@')) {
        WriteError(u"--call needs a variable function such as @horalux");
        return ExitUsage;
    }

    // A host that runs one command from its arguments and exits is transient, as
    // Take Command started with /C is; one that reads its commands is not.
    HostState& s = State();
    // Set before the plug-ins load, so their initialization already sees %_transient.
    s.transient = calling || !commandWords.empty();

    if (!onlyNamed) {
        std::vector<std::u16string> defaults = DefaultPluginPaths();
        // Default plug-ins go before the named ones, so they load first and FindFunction prefers
        // them.
        pluginPaths.insert(pluginPaths.begin(), defaults.begin(), defaults.end());
    }
    for (const std::u16string& path : pluginPaths) {
        PluginModule module;
        std::u16string error;
        // One failed load unloads every plug-in loaded so far and ends with ExitUsage.
        if (!LoadPluginLibrary(path, module, error)) {
            WriteError(error);
            UnloadAll();
            return ExitUsage;
        }
        // The information is asked for once, before initialize; its result is not kept here.
        // initialize's result is ignored too.
        module.getPluginInfo();
        s.plugins.push_back(module);
        if (module.initialize != nullptr) module.initialize();
    }

    int exitCode = 0;
    if (calling) {
        // The name is looked up without its leading '@'.
        VariableFunction f = FindFunction(callName.substr(1));
        if (f == nullptr) {
            WriteError(u"Unknown function \"" + callName + u"\"");
            exitCode = ExitUsage;
        } else {
            exitCode = callHasText ? CallOnce(f, callText) : RunBulk(f, utf16);
        }
    } else if (!commandWords.empty()) {
        std::u16string line;
        // A command word with a blank in it (a batch file's path) is quoted, so that
        // it stays one word; the other words are the command's text as they are.
        for (const std::u16string& word : commandWords) {
            // Only the first word is quoted. A path with a blank, such as "my dir\\a.btm", stays
            // one command word in RunLine.
            const bool quote = line.empty() && word.find_first_of(u" \t") != std::u16string::npos;
            line += (line.empty() ? u"" : u" ") + (quote ? u"\"" + word + u"\"" : word);
        }
        exitCode = RunLine(line);
    } else {
        std::string bytes;
        ReadStandardInput(bytes);
        // Standard input is read as UTF-8 here even with --utf16. The exit code is the last
        // nonzero result of any line.
        for (const std::u16string& line : Lines(FromUtf8(bytes))) {
            int r = RunLine(line);
            if (r != 0) exitCode = r;
        }
    }
    // Every path that got past loading unloads the plug-ins before returning.
    UnloadAll();
    return exitCode;
}

}  // namespace takecmd
