// The two loading screens: the loading picture with the bar and its caption (entering the
// world, reconnecting after leaving it) and the last captured frame with a small bar (a map
// change).
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/snapshot.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "engine/vertex.h"
#include "shell/gameinit.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"

#include <cstring>

float fLoadPercent, fLoadTarget;
char szLoadingText[kLoadingTextSize];

namespace {

constexpr DWORD kLoadingClear = 0xFF000000;
constexpr float kFrameX = 306.0f, kFrameY = 462.0f; // the bar of the loading picture
constexpr float kBarX = 308.0f, kBarY = 464.0f;
constexpr float kSmallFrameX = 6.0f, kSmallFrameY = 6.0f; // the bar over the last frame
constexpr float kSmallBarX = 8.0f, kSmallBarY = 8.0f;
constexpr int kCaptionCentre = 400, kCaptionY = 466, kCaptionCharWidth = 6;

// The gauge draws the left percent of the bar; a value outside 0..100 (or not a number)
// would reach past the frame.
float GaugePercent(float percent) {
    if (!(percent >= 0.0f)) return 0.0f;
    return percent > 100.0f ? 100.0f : percent;
}

void Draw(ScreenQuad* quad) {
    if (quad) ScreenQuadDraw(quad);
}

void BarDraw(float frameX, float frameY, float barX, float barY, float percent) {
    TextureCacheBind(0, iTexInterface);
    Draw(pSprNull);
    if (pSprLoadFrame) ScreenQuadDrawAt(pSprLoadFrame, frameX, frameY);
    if (pSprLoadBar) {
        ScreenQuadSetPos(pSprLoadBar, barX, barY);
        ScreenQuadDrawGauge(pSprLoadBar, GaugePercent(percent));
    }
}

} // namespace

void LoadingScreenRender(float percent) {
    if (iTexLoading == kTextureNoSlot || !lpDev) return;
    IDirect3DDevice8* dev = lpDev;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kLoadingClear, 1.0f, 0);
    if (SUCCEEDED(dev->BeginScene())) {
        dev->SetVertexShader(kFvfScreenVertex);
        TextureCacheBind(0, iTexLoading);
        Draw(pSprNull);
        Draw(pSprScreen);
        BarDraw(kFrameX, kFrameY, kBarX, kBarY, percent);
        const int len = static_cast<int>(strnlen(szLoadingText, sizeof szLoadingText));
        TextRendererDrawText(TEXT_SHADOW, kCaptionCentre - (len / 2) * kCaptionCharWidth, kCaptionY,
                             255, dwTextColor, dwEdgeColor, szLoadingText);
        dev->EndScene();
    }
    dev->Present(nullptr, nullptr, nullptr, nullptr);
}

void LoadingSnapshotRender(float percent) {
    if (!lpDev) return;
    IDirect3DDevice8* dev = lpDev;
    if (SUCCEEDED(dev->BeginScene())) {
        dev->SetVertexShader(kFvfScreenVertex);
        SnapshotDraw(255);
        // The snapshot sets its own texture on the stage: the bar must bind again.
        TextureCacheResetBind();
        BarDraw(kSmallFrameX, kSmallFrameY, kSmallBarX, kSmallBarY, percent);
        dev->EndScene();
    }
    dev->Present(nullptr, nullptr, nullptr, nullptr);
}
