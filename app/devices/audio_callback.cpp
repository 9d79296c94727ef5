/*
 * Fills one output buffer per call: zeros during the opening calls, afterwards the processor's
 * output scaled by a rising gain. The call count and gain live in AudioCallbackState and carry
 * over from one buffer to the next.
 */
#include "app/devices/audio_callback.h"

#include <algorithm>

namespace tessivane {

void passThrough(const double* const* inputs, double** outputs, int frames) {
    for (int channel = 0; channel < 2; ++channel) {
        for (int frame = 0; frame < frames; ++frame) {
            outputs[channel][frame] = inputs[channel][frame];
        }
    }
}

void runAudioCallback(AudioCallbackState& state, const AudioProcessor& process,
                      double* const* outputs, const double* const* inputs, unsigned frames,
                      bool underflow, std::ostream& log) {
    if (underflow) {
        log << kStreamUnderflowText << '\n' << std::flush;
    }
    // Calls 0 to 50 are silent. A missing input or processor also gives silence and leaves the
    // gain alone, so the fade still starts from where it was.
    if (state.callCount < kSilentCallbacksAfterStart || inputs[0] == nullptr || !process) {
        std::fill_n(outputs[0], frames, 0.0);
        std::fill_n(outputs[1], frames, 0.0);
        ++state.callCount;
        return;
    }
    const unsigned block = state.processingBlock == 0 ? frames : state.processingBlock;
    const double* secondInput = state.monoInput ? inputs[0] : inputs[1];
    for (unsigned frame = 0; frame < frames; ++frame) {
        // With 256 frames and a block of 100, process runs at frames 0, 100 and 200 for 100, 100
        // and 56 frames.
        if ((frame % block) == 0) {
            const unsigned count = std::min(block, frames - frame);
            const double* blockInputs[2] = {inputs[0] + frame, secondInput + frame};
            double* blockOutputs[2] = {outputs[0] + frame, outputs[1] + frame};
            process(blockInputs, blockOutputs, static_cast<int>(count));
        }
        // Summing 1/frames may stop just short of 1 (frames 10: 0.999...);
        // one more step must not leave the gain above 1.
        if (state.gain < 1.0) {
            state.gain = std::min(1.0, state.gain + 1.0 / frames);
        }
        // Scales in place, which works because process has already filled the whole block this
        // frame belongs to.
        outputs[0][frame] *= state.gain * kPassThroughGain;
        outputs[1][frame] *= state.gain * kPassThroughGain;
    }
    ++state.callCount;
}

}  // namespace tessivane
