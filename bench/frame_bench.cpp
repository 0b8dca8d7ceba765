// Frame encode and decode throughput for bodies of the queue's size (16 KB).
#include "net/net.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBody = kSendQueueSize - 1; // the largest body the client sends

void BM_FrameEncode(benchmark::State& state) {
    DWORD mode = static_cast<DWORD>(state.range(0));
    std::vector<BYTE> body(kBody), frame(kBody + kFrameHeaderSize);
    // The step 31 is odd, so the pattern passes through all 256 byte values before it repeats: i =
    // 8 gives 255, and i = 9 wraps from 286 to 30.
    for (int i = 0; i < kBody; ++i)
        body[i] = static_cast<BYTE>(i * 31 + 7);
    BYTE salt = 0;
    for (auto _ : state) {
        // The salt wraps from 255 to 0, so the time is spread over many salts instead of resting
        // on one.
        benchmark::DoNotOptimize(FrameBuild(frame.data(), body.data(), kBody, mode, salt++));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBody);
}

void BM_FrameDecode(benchmark::State& state) {
    DWORD mode = static_cast<DWORD>(state.range(0));
    std::vector<BYTE> body(kBody), frame(kBody + kFrameHeaderSize), plain(kBody);
    for (int i = 0; i < kBody; ++i)
        body[i] = static_cast<BYTE>(i * 31 + 7);
    FrameBuild(frame.data(), body.data(), kBody, mode, 0x5C);
    int keyLen;
    const BYTE* key = FrameKey(mode, &keyLen);
    for (auto _ : state) {
        // The header holds the length inverted, low byte first. The cast drops the high bits that
        // ~ sets in the int: bytes FB FF read as 0xFFFB and give 4.
        int len = static_cast<WORD>(~(frame[0] | (frame[1] << 8)));
        BYTE salt = static_cast<BYTE>(~frame[2]);
        // The output has its own buffer, so the frame stays scrambled for the next pass.
        FrameUnscramble(plain.data(), frame.data() + kFrameHeaderSize, len, key, keyLen, salt);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBody);
}

} // namespace

BENCHMARK(BM_FrameEncode)->Arg(0)->Arg(1);
BENCHMARK(BM_FrameDecode)->Arg(0)->Arg(1);
