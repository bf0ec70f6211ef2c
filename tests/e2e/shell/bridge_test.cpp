// The bridge inside real web views: our own pages may call, a page of any other origin may not,
// and a page cannot be navigated away from the application's scheme.

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "env_scope.hpp"
#include "process.hpp"
#include "shell/app.hpp"
#include "shell/gtk/asset_scheme.hpp"
#include "shell/gtk/dialog_facility.hpp"
#include "shell/gtk/gtk_host.hpp"
#include "shell/gtk/web_window.hpp"
#include "xvfb.hpp"

namespace corvane::shell::gtk {
namespace {

class OnePage final : public config::AssetProvider {
public:
    std::optional<config::Asset> get(std::string_view) const override {
        return config::Asset{"<!doctype html><title>t</title><p>page</p>", "text/html; charset=utf-8"};
    }
    std::vector<std::string> paths() const override { return {"/index.html"}; }
    std::vector<std::string> script_hashes() const override { return {}; }
};

// Runs the default main context until `done` or `seconds` have passed. The bound is generous:
// a web process starts slowly on a busy machine, and a wait that holds returns at once anyway.
template <class Done>
bool iterate_until(Done done, double seconds = 60) {
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
    guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return done();
}

class BridgeInViews : public ::testing::Test {
protected:
    void SetUp() override {
        // GTK keeps the display it first opened, so all tests of this process share one.
        static e2e::Xvfb xvfb;
        env_.set("DISPLAY", xvfb.display())
            .set("GDK_BACKEND", "x11")
            .set("GSETTINGS_BACKEND", "memory")  // the file chooser keeps its settings here
            .unset("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        Builder builder;
        builder.runtime_threads(1);
        builder.facility(std::make_unique<DialogFacility>());
        builder.invoke_handler([this](Invocation& inv, App& a) {
            if (inv.cmd == "ping_later") {
                // A task command: the reply comes from a runtime thread.
                boost::asio::post(a.runtime(), [inv] { inv.resolve(Json("later from " + inv.window)); });
                return true;
            }
            if (inv.cmd != "ping") return false;
            ++pings;
            inv.resolve(Json("pong from " + inv.window));
            return true;
        });
        auto app_or = builder.build(config::build_app_context(std::make_shared<OnePage>()),
                                    []() -> Result<std::unique_ptr<Host>> { return std::make_unique<GtkHost>(GtkHostOptions{}); });
        ASSERT_TRUE(app_or);
        app = std::move(*app_or);
        context = webkit_web_context_new();
        register_asset_scheme(context, app->context().assets);
    }
    void TearDown() override {
        windows.clear();
        app.reset();  // with it the host and the windows it holds, before their web context
        if (context) g_object_unref(context);
    }

    WebWindow& open(const std::string& label, bool guard) {
        auto def = *config::find_window("main");
        def.label = label;
        WebWindowSetup setup;
        setup.context = context;
        setup.guard_navigation = guard;
        windows.push_back(std::make_unique<WebWindow>(*app, def, setup, nullptr));
        return *windows.back();
    }

    // A window the host holds, so that events addressed to its label reach it.
    WebWindow& open_in_host(const std::string& label) {
        auto def = *config::find_window("main");
        def.label = label;
        WebWindowSetup setup;
        setup.context = context;
        setup.defer_view = true;
        return static_cast<GtkHost&>(app->host()).add_window(std::make_unique<WebWindow>(*app, def, setup, nullptr));
    }

    // Runs the main loop until every job queued for it so far (events emitted, say) has run.
    void drain_main() {
        bool done = false;
        app->post_main([&done] { done = true; });
        ASSERT_TRUE(iterate_until([&] { return done; }));
    }

    static bool loaded(WebWindow& w) { return !webkit_web_view_is_loading(w.view()) && webkit_web_view_get_uri(w.view()); }

    struct Out {
        bool done = false;
        std::string text;
    };

    // Runs an async function body in the page and returns its value as JSON text.
    std::string run(WebWindow& w, const std::string& body) {
        Out out;
        start(w, body, out);
        iterate_until([&] { return out.done; });
        return out.text;
    }

    // Starts the body; `out` is filled when it ends (while the main context runs).
    static void start(WebWindow& w, const std::string& body, Out& out) {
        webkit_web_view_call_async_javascript_function(
            w.view(), ("return JSON.stringify(await (async () => {" + body + "})());").c_str(), -1, nullptr, nullptr,
            nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* o = static_cast<Out*>(data);
                GError* error = nullptr;
                JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
                if (v) {
                    char* s = jsc_value_to_string(v);
                    o->text = s;
                    g_free(s);
                    g_object_unref(v);
                } else {
                    o->text = std::string("script failed: ") + (error ? error->message : "?");
                    g_clear_error(&error);
                }
                o->done = true;
            },
            &out);
    }

    // The dialog of ours that is open now, once it appears.
    static GtkDialog* open_dialog() {
        GtkDialog* found = nullptr;
        iterate_until([&] {
            GList* all = gtk_window_list_toplevels();
            for (GList* l = all; l != nullptr; l = l->next) {
                if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_DIALOG(l->data);
            }
            g_list_free(all);
            return found != nullptr;
        });
        return found;
    }

    corvane::testing::EnvScope env_;
    std::unique_ptr<App> app;
    WebKitWebContext* context = nullptr;
    std::vector<std::unique_ptr<WebWindow>> windows;
    int pings = 0;
};

TEST_F(BridgeInViews, OurPagesCallAndOtherOriginsAreRefused) {
    auto& ours = open("main", true);
    ours.load();
    ASSERT_TRUE(iterate_until([&] { return loaded(ours); }));
    EXPECT_EQ(run(ours, "return await window.__CORVANE__.invoke('ping');"), R"("pong from main")");
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(run(ours, "return await window.__CORVANE__.invoke('ping_later');"), R"("later from main")");
    EXPECT_EQ(run(ours, "try { await window.__CORVANE__.invoke('nope'); } catch (e) { return e; }"),
              R"("Command nope not found")");

    auto& foreign = open("hud", false);
    webkit_web_view_load_html(foreign.view(), "<!doctype html><p>elsewhere</p>", "http://127.0.0.1:9/page.html");
    ASSERT_TRUE(iterate_until([&] { return loaded(foreign); }));
    EXPECT_EQ(run(foreign, "return typeof window.__CORVANE__;"), R"("undefined")") << "the bridge is not injected";
    EXPECT_EQ(run(foreign, "return JSON.parse(await window.webkit.messageHandlers.corvane.postMessage("
                           "JSON.stringify({cmd: 'ping', args: {}})));"),
              R"({"ok":false,"error":"bridge calls are accepted only from the application's pages"})");
    EXPECT_EQ(pings, 1) << "the command never ran for the foreign page";
}

TEST_F(BridgeInViews, NavigationAwayFromTheSchemeIsHeld) {
    auto& w = open("main", true);
    w.load();
    ASSERT_TRUE(iterate_until([&] { return loaded(w); }));
    webkit_web_view_load_uri(w.view(), "http://127.0.0.1:9/elsewhere");
    iterate_until([] { return false; }, 1);  // give the refused load its chance
    EXPECT_STREQ(webkit_web_view_get_uri(w.view()), "corvane-app://localhost/index.html");
    EXPECT_EQ(run(w, "location.href = 'data:text/html,<p>x</p>'; await new Promise(r => setTimeout(r, 300));"
                     " return location.href;"),
              R"("corvane-app://localhost/index.html")");
    EXPECT_EQ(run(w, "return await window.__CORVANE__.invoke('ping');"), R"("pong from main")");
}

// This process's web processes (the kernel keeps 15 bytes of the name).
std::vector<pid_t> web_processes() {
    std::vector<pid_t> out;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid; children >> pid;) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "WebKitWebProces") out.push_back(pid);
        }
    }
    return out;
}

TEST_F(BridgeInViews, ACrashedPageIsReloadedWithItsBridge) {
    auto& w = open("main", true);
    w.load();
    ASSERT_TRUE(iterate_until([&] { return loaded(w); }));
    EXPECT_EQ(run(w, "window.__before_crash = true; return await window.__CORVANE__.invoke('ping');"),
              R"("pong from main")");
    const auto victims = web_processes();
    ASSERT_FALSE(victims.empty());
    for (pid_t pid : victims) ::kill(pid, SIGKILL);
    // The view reloads the page; the new page gets a fresh bridge.
    std::string after;
    iterate_until([&] {
        if (webkit_web_view_is_loading(w.view())) return false;
        after = run(w, "return [window.__before_crash === true, await window.__CORVANE__.invoke('ping')];");
        return after == R"([false,"pong from main"])";
    }, 120);
    EXPECT_EQ(after, R"([false,"pong from main"])");
}

// The page script that listens for `event` into window.__got[event] and waits (within a generous
// bound) until it holds `count` payloads' `n`, which it returns.
std::string listen_and_collect(const std::string& event, int count) {
    return "window.__got = window.__got || {}; const got = (window.__got['" + event + "'] = window.__got['" + event +
           "'] || []);"
           " if (!window.__listening?.['" + event + "']) {"
           "   (window.__listening = window.__listening || {})['" + event + "'] = true;"
           "   await window.__CORVANE__.listen('" + event + "', (p) => got.push(p.n)); }"
           " for (let i = 0; i < 1200 && got.length < " + std::to_string(count) + "; i++)"
           "   await new Promise((r) => setTimeout(r, 50));"
           " return got;";
}

TEST_F(BridgeInViews, EventsForAWindowWaitUntilItsPageListensForThem) {
    auto& w = open_in_host("pill");
    // Before the window has a view, then while its page is loaded but not listening.
    app->emit_to("pill", "test:state", Json{{"n", 1}});
    app->emit_to("pill", "test:other", Json{{"n", 2}});
    app->emit_to("pill", "test:state", Json{{"n", 3}});
    drain_main();
    w.load();
    ASSERT_TRUE(iterate_until([&] { return loaded(w); }));
    app->emit_to("pill", "test:state", Json{{"n", 4}});
    drain_main();

    EXPECT_EQ(run(w, listen_and_collect("test:state", 3)), "[1,3,4]");
    app->emit_to("pill", "test:state", Json{{"n", 5}});
    EXPECT_EQ(run(w, listen_and_collect("test:state", 4)), "[1,3,4,5]") << "once listened, at once";
    EXPECT_EQ(run(w, listen_and_collect("test:other", 1)), "[2]") << "each name waits for its own listener";

    // A reloaded page starts over: it gets what is sent before it listens again.
    webkit_web_view_reload(w.view());
    ASSERT_TRUE(iterate_until([&] { return !webkit_web_view_is_loading(w.view()) && run(w, "return !window.__got;") == "true"; }));
    app->emit_to("pill", "test:state", Json{{"n", 6}});
    drain_main();
    EXPECT_EQ(run(w, listen_and_collect("test:state", 1)), "[6]");
}

TEST_F(BridgeInViews, AHeldEventReachesTheListenerThatStaysWhenTheFirstIsRemovedAtOnce) {
    // As a component mounted, unmounted and mounted again at once does: the second listener is
    // asked for before the first one's answer, and the held event comes with that answer. Whether
    // the first still hears it depends on which of the two the page runs first (the page's own
    // listener helper ignores a stopped one); the second must hear it, once.
    auto& w = open_in_host("hud");
    app->emit_to("hud", "test:strict", Json{{"n", 7}});
    drain_main();
    w.load();
    ASSERT_TRUE(iterate_until([&] { return loaded(w); }));
    EXPECT_EQ(run(w, "const got = [];"
                     " const first = window.__CORVANE__.listen('test:strict', (p) => got.push('first ' + p.n));"
                     " window.__CORVANE__.listen('test:strict', (p) => got.push('second ' + p.n));"
                     " window.__CORVANE__.unlisten('test:strict', await first);"
                     " const second = () => got.filter((g) => g.startsWith('second'));"
                     " for (let i = 0; i < 1200 && second().length < 1; i++) await new Promise((r) => setTimeout(r, 50));"
                     " return second();"),
              R"(["second 7"])");
}

TEST_F(BridgeInViews, DialogsAnswerWhenTheUserClosesThem) {
    auto& w = open("main", true);
    w.load();
    ASSERT_TRUE(iterate_until([&] { return loaded(w); }));

    Out chosen;
    start(w, "return await window.__CORVANE__.facility('dialog', 'open', {title: 'Pick', multiple: true});", chosen);
    GtkDialog* chooser = open_dialog();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(GTK_IS_FILE_CHOOSER(chooser));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Pick");
    EXPECT_TRUE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(chooser)));
    gtk_dialog_response(chooser, GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(iterate_until([&] { return chosen.done; }));
    EXPECT_EQ(chosen.text, "null") << "cancelled";

    Out saved;
    start(w, "return await window.__CORVANE__.facility('dialog', 'save', {defaultPath: 'notes.txt'});", saved);
    chooser = open_dialog();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_SAVE);
    char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
    EXPECT_STREQ(name, "notes.txt");
    g_free(name);
    gtk_dialog_response(chooser, GTK_RESPONSE_DELETE_EVENT);  // the window closed
    ASSERT_TRUE(iterate_until([&] { return saved.done; }));
    EXPECT_EQ(saved.text, "null");

    Out message;
    start(w, "return await window.__CORVANE__.facility('dialog', 'message', {message: 'Saved', kind: 'info'});", message);
    GtkDialog* box = open_dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(GTK_IS_MESSAGE_DIALOG(box));
    gtk_dialog_response(box, GTK_RESPONSE_OK);
    ASSERT_TRUE(iterate_until([&] { return message.done; }));
    EXPECT_EQ(message.text, "true");

    Out gone;
    start(w, "return await window.__CORVANE__.facility('dialog', 'message', {message: 'Bye'});", gone);
    box = open_dialog();
    ASSERT_NE(box, nullptr);
    gtk_widget_destroy(GTK_WIDGET(box));  // as when its window goes away
    ASSERT_TRUE(iterate_until([&] { return gone.done; }));
    EXPECT_EQ(gone.text, "null");
}

}  // namespace
}  // namespace corvane::shell::gtk
