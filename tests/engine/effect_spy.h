// Shared by the particle and floating-number tests: a spy on the device calls of the effect
// passes (each call recorded, then passed on to the device) and frustum planes set by hand.
#pragma once

#include "engine/particles.h"

#include <vector>

struct EffectCall {
    enum Kind { State, Texture, Quad } kind;
    DWORD what;  // the render state, or the stage
    DWORD value; // the state's value; for a texture 1 when one is set, 0 for none
};

// While it lives, every state change, texture and quad of the effect passes is recorded.
class EffectDrawSpy {
  public:
    EffectDrawSpy() {
        Clear();
        stEffectDrawCalls = {SetRenderState, SetTexture, DrawQuad};
    }
    ~EffectDrawSpy() { stEffectDrawCalls = kEffectDrawCallsDevice; }
    const std::vector<EffectCall>& calls() const { return Calls(); }
    // The values one render state was set to, in order.
    std::vector<DWORD> StateValues(D3DRENDERSTATETYPE state) const {
        std::vector<DWORD> out;
        for (const EffectCall& c : Calls())
            if (c.kind == EffectCall::State && c.what == DWORD(state)) out.push_back(c.value);
        return out;
    }
    int Count(EffectCall::Kind kind) const {
        int n = 0;
        for (const EffectCall& c : Calls())
            n += c.kind == kind;
        return n;
    }
    // The first vertex of every quad drawn, in order: which quad went when.
    const std::vector<const SpriteVertex*>& quads() const { return Quads(); }
    void Clear() {
        Calls().clear();
        Quads().clear();
    }

  private:
    static std::vector<EffectCall>& Calls() {
        static std::vector<EffectCall> calls;
        return calls;
    }
    static std::vector<const SpriteVertex*>& Quads() {
        static std::vector<const SpriteVertex*> quads;
        return quads;
    }
    static HRESULT SetRenderState(IDirect3DDevice8* dev, D3DRENDERSTATETYPE s, DWORD v) {
        Calls().push_back({EffectCall::State, DWORD(s), v});
        return kEffectDrawCallsDevice.m_pSetRenderState(dev, s, v);
    }
    static HRESULT SetTexture(IDirect3DDevice8* dev, DWORD stage, IDirect3DBaseTexture8* t) {
        Calls().push_back({EffectCall::Texture, stage, t ? 1u : 0u});
        return kEffectDrawCallsDevice.m_pSetTexture(dev, stage, t);
    }
    static HRESULT DrawQuad(IDirect3DDevice8* dev, const SpriteVertex* q) {
        Calls().push_back({EffectCall::Quad, 0, 0});
        Quads().push_back(q);
        return kEffectDrawCallsDevice.m_pDrawQuad(dev, q);
    }
};

// Four planes (a, b, c, d) in the order left, right, top, bottom.
inline FrustumPlanes EffectPlanes(const float planes[4][4]) {
    FrustumPlanes f;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            f.m_fPlane[i][k] = planes[i][k];
    return f;
}
// A box of half width `half` about the origin across x and z (the view looking along +y).
inline FrustumPlanes EffectBoxPlanes(float half) {
    const float p[4][4] = {{1, 0, 0, half}, {-1, 0, 0, half}, {0, 0, -1, half}, {0, 0, 1, half}};
    return EffectPlanes(p);
}
