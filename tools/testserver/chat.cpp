// The test server's chat: speech heard and echoed, and the world's notices.
#include "tools/testserver/chat.h"

#include "tools/testserver/world.h"

namespace testserver {

const char* const kDemoNotices[] = {
    "Welcome to the Orvane demo world!",
    "The village square is safe: the slimes keep to the fields.",
    "Type /help in the chat line for the chat commands.",
};
const size_t kDemoNoticeCount = sizeof kDemoNotices / sizeof kDemoNotices[0];

void ChatHeard::Add(const HeardLine& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
}

std::vector<HeardLine> ChatHeard::Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::string ChatSpeechBytes(const Request& r, int connection, const std::string& name,
                            unsigned speaker, ChatHeard* heard) {
    // u32 class, u32 sub-code, u16 own id, u16 length, then the text without a NUL.
    constexpr size_t kTextAt = 12;
    if (r.bytes.size() < kTextAt) return "";
    const size_t len =
        static_cast<unsigned char>(r.bytes[10]) | (static_cast<unsigned char>(r.bytes[11]) << 8);
    if (r.bytes.size() != kTextAt + len) return "";
    const std::string text = r.bytes.substr(kTextAt, len);
    if (heard) heard->Add(HeardLine{connection, speaker, name, text});
    // Each connection's world holds one player, so the speaker is everyone near it.
    return ChatMessage(kChatSpeech, name, speaker, text);
}

std::string ChatNoticeBytes(int step) {
    if (step < kNoticeFirstStep || (step - kNoticeFirstStep) % kNoticeEvery != 0) return "";
    const size_t n = static_cast<size_t>((step - kNoticeFirstStep) / kNoticeEvery);
    return ChatMessage(kChatNotice, "", 0, kDemoNotices[n % kDemoNoticeCount]);
}

} // namespace testserver
