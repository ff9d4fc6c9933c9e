// Magnitudes of a 2048-point FFT with a Hann window, scaled so that a full-scale sine centred
// on a bin reads about 0.5.
#pragma once

#include <memory>

namespace bass {

constexpr int kFftSize = 2048;
constexpr int kFftBins = kFftSize / 2;

class Fft {
  public:
    Fft();
    ~Fft();
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
    // samples: kFftSize mono values in -1..1; bins: kFftBins magnitudes (bin k is k*rate/2048).
    void magnitudes(const float* samples, float* bins);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bass
