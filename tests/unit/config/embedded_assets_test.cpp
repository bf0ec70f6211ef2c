#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "config/embed/content_type.hpp"
#include "config/embedded_assets.hpp"

std::span<const corvane::config::EmbeddedAsset> fixture_assets();
std::span<const std::string_view> fixture_assets_script_hashes();

namespace corvane::config {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

std::string read_source(const std::string& path) {
    std::ifstream in(fs::path(CORVANE_FIXTURE_APP) / path.substr(1), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sha256_source(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
    unsigned char b64[64];
    const int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
    return "sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
}

class EmbeddedAssets : public ::testing::Test {
protected:
    EmbeddedAssetProvider provider{fixture_assets(), fixture_assets_script_hashes()};
};

TEST_F(EmbeddedAssets, EveryFileComesBackByteForByteUnderItsAbsolutePath) {
    const auto paths = provider.paths();
    EXPECT_THAT(paths, ElementsAre("/assets/app-1a.js", "/assets/font.woff2", "/assets/logo.svg",
                                   "/assets/nested/chunk-2b.mjs", "/assets/style.css", "/index.html", "/manifest.json"));
    for (const auto& path : paths) {
        auto asset = provider.get(path);
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->bytes, read_source(path)) << path;
    }
    // Stored compressed: the random font cannot shrink, the table as a whole is Brotli data.
    for (const auto& entry : fixture_assets()) {
        EXPECT_EQ(entry.size, read_source(std::string(entry.path)).size());
        EXPECT_NE(std::string_view(reinterpret_cast<const char*>(entry.brotli), entry.brotli_size),
                  read_source(std::string(entry.path)));
    }
}

TEST_F(EmbeddedAssets, UnknownPathsAreAnsweredWithThePage) {
    const auto page = read_source("/index.html");
    for (const char* path : {"/meetings", "/meetings/42?x=1", "/", "", "/assets/missing.js", "index.html"}) {
        auto asset = provider.get(path);
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->bytes, page) << path;
        EXPECT_EQ(asset->content_type, "text/html; charset=utf-8") << path;
    }
}

TEST_F(EmbeddedAssets, ScriptHashesAreTheSha256OfEachScriptInPolicyForm) {
    EXPECT_THAT(provider.script_hashes(), UnorderedElementsAre(sha256_source(read_source("/assets/app-1a.js")),
                                                               sha256_source(read_source("/assets/nested/chunk-2b.mjs"))));
}

TEST_F(EmbeddedAssets, PolicyCarriesTheHashesInScriptSrcAndKeepsDirectiveOrder) {
    const auto hashes = provider.script_hashes();
    const auto policy = page_security_policy(hashes);
    const auto script_src = policy.substr(policy.find("script-src"), policy.find("; style-src") - policy.find("script-src"));
    EXPECT_EQ(script_src, "script-src 'self' '" + hashes[0] + "' '" + hashes[1] + "'");
    EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src"));
    EXPECT_THAT(policy, HasSubstr("; object-src 'none'; base-uri 'self'; form-action 'none'"));
    EXPECT_EQ(page_security_policy({}), format_csp(csp_directives()));
}

TEST_F(EmbeddedAssets, ResponseHeadersHoldTheContentTypeBesideThePolicy) {
    auto css = provider.get("/assets/style.css");
    ASSERT_TRUE(css);
    const auto headers = page_response_headers(*css, "default-src 'self'");
    auto find = [&](std::string_view name) {
        auto it = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
        return it == headers.end() ? std::string("(absent)") : it->second;
    };
    EXPECT_EQ(find("Content-Type"), "text/css; charset=utf-8");
    EXPECT_EQ(find("Content-Security-Policy"), "default-src 'self'");
}

TEST(ContentType, FromTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},   {"/a/b.js", "text/javascript; charset=utf-8"},
        {"/x.MJS", "text/javascript; charset=utf-8"},  {"/s.css", "text/css; charset=utf-8"},
        {"/i.svg", "image/svg+xml"},                   {"/i.webp", "image/webp"},
        {"/i.png", "image/png"},                       {"/f.woff2", "font/woff2"},
        {"/m.json", "application/json"},               {"/noext", "application/octet-stream"},
        {"/.hidden", "application/octet-stream"},      {"/dir.js/file", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
    auto font = EmbeddedAssetProvider(fixture_assets(), fixture_assets_script_hashes()).get("/assets/font.woff2");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->content_type, "font/woff2");
}

}  // namespace
}  // namespace corvane::config
