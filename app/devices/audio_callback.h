// The pass-through of one audio buffer: silence while the stream settles,
// a linear fade-in over the first buffer after that, then the controller's
// processing in blocks, scaled by 0.25. Runs on the audio library's thread.
#pragma once

#include <functional>
#include <ostream>

namespace tessivane {

inline constexpr int kSilentCallbacksAfterStart = 51;
inline constexpr double kPassThroughGain = 0.25;
inline constexpr const char* kStreamUnderflowText = "Stream underflow detected!";

// The controller's processing of `frames` frames, two channels each way.
using AudioProcessor =
    std::function<void(const double* const* inputs, double** outputs, int frames)>;

// The program's own processing: the two input channels to the two output
// channels unchanged. It touches nothing but its buffers, so the audio thread
// never waits on another.
void passThrough(const double* const* inputs, double** outputs, int frames);

// Set at each stream start on the GUI thread while no stream runs; from then
// on only the audio thread touches it.
struct AudioCallbackState {
    int callCount = 0;
    double gain = 0.0;
    unsigned processingBlock = 0;  // 0: the whole buffer is one block
    bool monoInput = false;

    void reset(unsigned block, bool mono) { *this = AudioCallbackState{0, 0.0, block, mono}; }
};

// A block never reaches past the buffer: the last block of a buffer that the
// processing block does not divide is cut short, and every buffer starts a
// new block, so each frame is processed exactly once.
void runAudioCallback(AudioCallbackState& state, const AudioProcessor& process,
                      double* const* outputs, const double* const* inputs, unsigned frames,
                      bool underflow, std::ostream& log);

}  // namespace tessivane
