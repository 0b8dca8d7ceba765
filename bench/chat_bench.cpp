// Speed of the chat as the game server's messages reach it: a 150-byte line into a full ring
// with the view scrolled back, and a speech message that is measured for its balloon and
// added to the chat.
#include "engine/text_renderer.h"
#include "ui/chat.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

DWORD BenchSpeaker(WORD, char* name, size_t size) {
    snprintf(name, size, "%s", "speaker");
    return 1;
}
void BenchBalloon(WORD, const char*, int, int, int) {}

void RingFill() {
    for (int i = 0; i < 300; ++i)
        ChatLineAdd("a line that fills the ring", 0);
    for (int i = 0; i < 100; ++i)
        ChatScrollUp();
}

void BM_ChatLineAdd150(benchmark::State& state) {
    RingFill();
    const std::string text(150, 'x');
    for (auto _ : state) {
        ChatLineAdd(text.c_str(), 0);
        benchmark::DoNotOptimize(iChatView);
    }
}
BENCHMARK(BM_ChatLineAdd150);

void BM_ChatSpeech(benchmark::State& state) {
    pTextRenderer = TextRendererCreate(nullptr);
    TextRendererInit(pTextRenderer);
    pfnActorSpeakerName = BenchSpeaker;
    pfnActorBalloonSet = BenchBalloon;
    RingFill();
    const std::string text =
        "\xA7\x41\xA6\x6E, a speech of some length that wraps over several balloon lines";
    for (auto _ : state) {
        ChatMessageShow(0, 5, "speaker", text.c_str());
        benchmark::DoNotOptimize(iChatWrite);
    }
    TextRendererDelete(pTextRenderer);
    pTextRenderer = nullptr;
}
BENCHMARK(BM_ChatSpeech);

} // namespace
