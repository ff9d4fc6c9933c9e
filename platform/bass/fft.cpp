#include "platform/bass/fft.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace bass {

struct Fft::Impl {
    AVTXContext* tx = nullptr;
    av_tx_fn run = nullptr;
    float* input = nullptr;
    AVComplexFloat* output = nullptr;
    float window[kFftSize];
};

Fft::Fft() : impl_(std::make_unique<Impl>()) {
    float scale = 1.0f;
    av_tx_init(&impl_->tx, &impl_->run, AV_TX_FLOAT_RDFT, 0, kFftSize, &scale, 0);
    impl_->input = static_cast<float*>(av_malloc(sizeof(float) * (kFftSize + 2)));
    impl_->output =
        static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * (kFftBins + 1)));
    for (int i = 0; i < kFftSize; ++i)
        impl_->window[i] = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * i / kFftSize);
}

Fft::~Fft() {
    av_tx_uninit(&impl_->tx);
    av_free(impl_->input);
    av_free(impl_->output);
}

void Fft::magnitudes(const float* samples, float* bins) {
    if (!impl_->tx || !impl_->input || !impl_->output) {
        for (int k = 0; k < kFftBins; ++k) bins[k] = 0;
        return;
    }
    for (int i = 0; i < kFftSize; ++i) impl_->input[i] = samples[i] * impl_->window[i];
    impl_->run(impl_->tx, impl_->output, impl_->input, sizeof(float));
    // The Hann window sums to N/2 and a sine splits into two bins: 2/N brings a full-scale
    // sine to 0.5.
    constexpr float kScale = 2.0f / kFftSize;
    // Audio magnitudes are far from float's limits, so the plain root does what hypot's
    // overflow care would, at a fraction of its cost (1024 bins every 35 ms).
    for (int k = 0; k < kFftBins; ++k) {
        float re = impl_->output[k].re, im = impl_->output[k].im;
        bins[k] = std::sqrt(re * re + im * im) * kScale;
    }
}

}  // namespace bass
