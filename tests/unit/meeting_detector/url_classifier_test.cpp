#include <gtest/gtest.h>

#include <span>

#include "plugins/meeting_detector/url_classifier.hpp"

namespace corvane::meeting_detector {
namespace {

struct Case {
    const char* url;
    const char* provider;  // nullptr: no service
    bool meeting;
};

void check(std::span<const Case> cases) {
    for (const auto& c : cases) {
        const auto got = classify_meeting_url(c.url);
        if (c.provider == nullptr) {
            EXPECT_FALSE(got) << c.url << " gave " << got->provider;
            continue;
        }
        ASSERT_TRUE(got) << c.url;
        EXPECT_EQ(got->provider, c.provider) << c.url;
        EXPECT_EQ(got->is_meeting, c.meeting) << c.url;
    }
}

TEST(UrlClassifier, EveryPublicMeetingHostIsKnown) {
    const Case cases[] = {
        {"https://meet.google.com/abc-defg-hij", "Google Meet", true},
        {"https://zoom.us/j/123456789", "Zoom", true},
        {"https://zoom.com/j/123456789", "Zoom", true},
        {"https://teams.microsoft.com/l/meetup-join/19%3ameeting", "Microsoft Teams", true},
        {"https://teams.live.com/meet/9381234567", "Microsoft Teams", true},
        {"https://visitor.teams.microsoft.com/webrtc-sdk/join", "Microsoft Teams", true},
        {"https://acme.webex.com/meet/jdoe", "Webex", true},
        {"https://meet.jit.si/WeeklySync", "Jitsi", true},
        {"https://jitsi.org/", "Jitsi", false},
        {"https://whereby.com/team-room", "Whereby", true},
        {"https://bluejeans.com/123456789", "BlueJeans", true},
        {"https://gotomeet.me/jdoe", "GoToMeeting", true},
        {"https://global.gotomeeting.com/join/123456789", "GoToMeeting", true},
        {"https://app.chime.aws/123456789", "Amazon Chime", true},
        {"https://discord.com/channels/1/2", "Discord", false},
        {"https://acme.slack.com/huddle/T1/C2", "Slack Huddle", false},
    };
    check(cases);
}

TEST(UrlClassifier, MeetingRulesPerService) {
    const Case cases[] = {
        // Google Meet: a 3-4-3 code of letters and digits, or a lookup with something after it.
        {"meet.google.com/abc-defg-hij?authuser=0", "Google Meet", true},
        {"meet.google.com/a1c-d2fg-h3j", "Google Meet", true},
        {"meet.google.com/abcd-efg-hij", "Google Meet", false},
        {"meet.google.com/abc-defg-hij-klm", "Google Meet", false},
        {"meet.google.com/abc-de_g-hij", "Google Meet", false},
        {"meet.google.com/lookup/xyz", "Google Meet", true},
        {"meet.google.com/lookup", "Google Meet", false},
        {"meet.google.com/", "Google Meet", false},
        {"www.meet.google.com/abc-defg-hij", nullptr, false},  // an exact host, not a domain
        // Zoom.
        {"zoom.us/wc/123/join", "Zoom", true},
        {"zoom.us/wc/join/123", "Zoom", true},
        {"zoom.us/wc/join/abc", "Zoom", false},
        {"zoom.us/wc/join", "Zoom", false},
        {"zoom.us/my/jdoe", "Zoom", true},
        {"zoom.us/my", "Zoom", false},
        {"zoom.us/s/42", "Zoom", true},
        {"zoom.us/w/42?tk=x", "Zoom", true},
        {"zoom.us/j/abc", "Zoom", false},
        {"zoom.us/meetings/42/invitations", "Zoom", true},
        {"zoom.us/meetings/42", "Zoom", false},
        {"zoom.us/meetings/42/recordings", "Zoom", false},
        {"zoom.us/profile", "Zoom", false},
        {"us02web.zoom.us//j//123", "Zoom", true},  // empty segments do not count
        // Webex.
        {"acme.webex.com/acme/j.php?MTID=m123", "Webex", true},
        {"acme.webex.com/acme/j.php", "Webex", false},
        {"acme.webex.com/join/jdoe", "Webex", true},
        {"acme.webex.com/meet", "Webex", false},
        // Whereby: exactly one segment is a room.
        {"whereby.com/team-room/settings", "Whereby", false},
        {"whereby.com/", "Whereby", false},
        // BlueJeans and Chime: a numeric first segment.
        {"bluejeans.com/abc", "BlueJeans", false},
        {"app.chime.aws/meetings", "Amazon Chime", false},
        // GoToMeeting.
        {"gotomeet.me/", "GoToMeeting", false},
        {"gotomeeting.com/join", "GoToMeeting", false},
        {"gotomeeting.com/pricing", "GoToMeeting", false},
        // Jitsi's public host needs a room.
        {"meet.jit.si/", "Jitsi", false},
    };
    check(cases);
}

TEST(UrlClassifier, TeamsRuleInItsOrder) {
    const Case cases[] = {
        // The visitor host decides on its first segment alone.
        {"visitor.teams.microsoft.com/webrtc-sdk", "Microsoft Teams", true},
        {"visitor.teams.microsoft.com/l/meetup-join/x", "Microsoft Teams", false},
        {"visitor.teams.microsoft.com/x?meetingjoin=true", "Microsoft Teams", false},
        {"teams.microsoft.com/l/meetup-join", "Microsoft Teams", true},
        {"teams.microsoft.com/x/meet/123", "Microsoft Teams", true},
        {"teams.microsoft.com/meet/abc", "Microsoft Teams", false},
        {"teams.microsoft.com/dl/launcher/launcher.html", "Microsoft Teams", true},
        {"teams.microsoft.com/launcher/dl", "Microsoft Teams", false},
        {"teams.microsoft.com/light-meetings/launch", "Microsoft Teams", true},
        {"teams.microsoft.com/v2/?meetingjoin=true", "Microsoft Teams", true},
        {"teams.microsoft.com/V2/?MeetingJoin=TRUE", "Microsoft Teams", true},
        {"teams.microsoft.com/_#/meet/abc", "Microsoft Teams", true},
        {"teams.microsoft.com/_#/calendarv2", "Microsoft Teams", false},
    };
    check(cases);
}

TEST(UrlClassifier, AddressesAreTakenApartBeforeTheHostTest) {
    const Case cases[] = {
        {"  HTTPS://Zoom.US/J/123  ", "Zoom", true},  // trimmed and lower-cased first
        {"\u00a0https://zoom.us/j/1\u2003", "Zoom", true},
        {"zoom.us/j/1", "Zoom", true},  // no scheme at all
        {"https://user:pw@zoom.us:443/j/1", "Zoom", true},
        {"https://a@b@zoom.us/j/1", "Zoom", true},  // the last at sign counts
        {"git+ssh://zoom.us/j/1", "Zoom", true},
        // A scheme with a blank is kept; the host is then the scheme name, which has no dot.
        {"my app://zoom.us/j/1", nullptr, false},
        {"https://notzoom.us/j/1", nullptr, false},
        {"https://zoom.us.example.com/j/1", nullptr, false},
        {"https://zoom.us?x=/j/1", "Zoom", false},
        {"https://zoom.us#/j/1", "Zoom", false},
        {"", nullptr, false},
        {"   ", nullptr, false},
        {"localhost/j/1", nullptr, false},
        {"https://example.com/zoom.us/j/1", nullptr, false},
        {"https://ZOOM.us\xff/j/1", nullptr, false},  // a broken byte is not a host
    };
    check(cases);
}

TEST(UrlClassifier, DomainTestNeedsTheDotBeforeTheDomain) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"zoom.us", "zoom.us", true},
        {"us02web.zoom.us", "zoom.us", true},
        {"a.b.zoom.us", "zoom.us", true},
        {"myzoom.us", "zoom.us", false},
        {".zoom.us", "zoom.us", true},
        {"zoom.us.", "zoom.us", false},
        {"us", "zoom.us", false},
    };
    for (const auto& [host, domain, want] : cases) EXPECT_EQ(host_matches_domain(host, domain), want) << host;
}

}  // namespace
}  // namespace corvane::meeting_detector
