// The web application's text readers in JavaScriptCore, the engine of the program's windows, on
// inputs that make a backtracking pattern slow (V8 is fast on some of them, so Chromium cannot
// show it). Each figure: the time of one call, the median of 5, at the given length.
//   web.jsc.html_to_text.unclosed_80k   a summary of 80,000 characters, half of them "<" that never close
//   web.jsc.create_date.blanks_80k      a deal's creation date followed by 80,000 blanks
// Both at 20,000 and 40,000 as well, so that the growth shows (linear: the figure doubles with the
// length; with the square it quadruples).
//   bench_jsc_patterns [BUNDLE]   BUNDLE: the bundled functions (default: this build's)

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Engine {
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    ~Engine() { JSGlobalContextRelease(ctx); }

    // Runs a script; an exception ends the bench with its text.
    JSValueRef run(const std::string& source) {
        JSStringRef script = JSStringCreateWithUTF8CString(source.c_str());
        JSValueRef exception = nullptr;
        JSValueRef result = JSEvaluateScript(ctx, script, nullptr, nullptr, 1, &exception);
        JSStringRelease(script);
        if (exception) {
            JSStringRef text = JSValueToStringCopy(ctx, exception, nullptr);
            std::vector<char> buf(JSStringGetMaximumUTF8CStringSize(text));
            JSStringGetUTF8CString(text, buf.data(), buf.size());
            JSStringRelease(text);
            std::fprintf(stderr, "bench_jsc_patterns: %s\n", buf.data());
            std::exit(1);
        }
        return result;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One call of `call` on the input the script `input` builds (held in a global, outside the time).
double time_call(Engine& e, const std::string& input, const std::string& call) {
    e.run("globalThis.benchInput = " + input + ";");
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        e.run("globalThis.benchOut = " + call + "(globalThis.benchInput);");
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(runs);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bundle = read_file(argc > 1 ? argv[1] : CORVANE_JSC_PATTERNS_BUNDLE);
    if (bundle.empty()) {
        std::fprintf(stderr, "bench_jsc_patterns: no bundle\n");
        return 1;
    }
    Engine e;
    e.run(bundle);
    for (const int n : {20000, 40000, 80000}) {
        const std::string k = std::to_string(n / 1000) + "k";
        // Half of the characters an unclosed "<", as a summary cut off mid-tag many times over.
        const double html = time_call(e, "'x'.padEnd(2, '<').repeat(" + std::to_string(n / 2) + ")", "corvanePatterns.htmlToText");
        const double date = time_call(e, "'Mar 4, 2026 14:05' + ' '.repeat(" + std::to_string(n) + ") + 'x'", "corvanePatterns.readCreateDate");
        std::printf("web.jsc.html_to_text.unclosed_%s %.2f ms\n", k.c_str(), html);
        std::printf("web.jsc.create_date.blanks_%s %.2f ms\n", k.c_str(), date);
    }
    return 0;
}
