// The pass-through of one buffer: silence after a start, the fade-in, the
// 0.25 scaling, mono input, and processing blocks that stay in the buffer.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "app/devices/audio_callback.h"

namespace tessivane {
namespace {

// Two channels each way with recognisable input; the processor copies input
// to output as the controller does and notes which frames each call covered.
struct Buffers {
    explicit Buffers(unsigned frames)
        : in{std::vector<double>(frames), std::vector<double>(frames)},
          out{std::vector<double>(frames, -9.0), std::vector<double>(frames, -9.0)} {
        for (unsigned i = 0; i < frames; ++i) {
            in[0][i] = 1.0 + i;
            in[1][i] = -1.0 - i;
        }
    }
    void run(AudioCallbackState& state, unsigned frames, bool underflow = false,
             std::ostream* log = nullptr) {
        std::ostringstream ignored;
        double* outputs[2] = {out[0].data(), out[1].data()};
        const double* inputs[2] = {in[0].data(), in[1].data()};
        const AudioProcessor process = [this](const double* const* inputs, double** outputs,
                                              int count) {
            calls.emplace_back(static_cast<int>(outputs[0] - out[0].data()), count);
            for (int channel = 0; channel < 2; ++channel) {
                for (int i = 0; i < count; ++i) {
                    outputs[channel][i] = inputs[channel][i];
                }
            }
        };
        runAudioCallback(state, process, outputs, inputs, frames, underflow,
                         log != nullptr ? *log : ignored);
    }

    std::vector<double> in[2];
    std::vector<double> out[2];
    std::vector<std::pair<int, int>> calls;  // (first frame, frame count)
};

// Past the silent calls and the fade-in buffer.
void settle(AudioCallbackState& state, unsigned frames) {
    Buffers scratch(frames);
    for (int i = 0; i <= kSilentCallbacksAfterStart; ++i) {
        scratch.run(state, frames);
    }
}

TEST(AudioCallbackTest, SilenceThenALinearFadeInThenInputTimesAQuarter) {
    constexpr unsigned kFrames = 64;
    AudioCallbackState state;
    state.reset(16, false);
    for (int call = 0; call < kSilentCallbacksAfterStart; ++call) {
        Buffers buffers(kFrames);
        buffers.run(state, kFrames);
        EXPECT_TRUE(buffers.calls.empty());
        for (unsigned i = 0; i < kFrames; ++i) {
            ASSERT_EQ(buffers.out[0][i], 0.0) << "call " << call;
            ASSERT_EQ(buffers.out[1][i], 0.0) << "call " << call;
        }
    }
    Buffers fade(kFrames);
    fade.run(state, kFrames);
    for (unsigned i = 0; i < kFrames; ++i) {
        const double gain = (i + 1.0) / kFrames;
        EXPECT_DOUBLE_EQ(fade.out[0][i], fade.in[0][i] * gain * 0.25) << i;
        EXPECT_DOUBLE_EQ(fade.out[1][i], fade.in[1][i] * gain * 0.25) << i;
    }
    for (int later = 0; later < 3; ++later) {
        Buffers buffers(kFrames);
        buffers.run(state, kFrames);
        for (unsigned i = 0; i < kFrames; ++i) {
            ASSERT_EQ(buffers.out[0][i], buffers.in[0][i] * 0.25);
            ASSERT_EQ(buffers.out[1][i], buffers.in[1][i] * 0.25);
        }
    }
}

// 1/10 summed ten times stops just below 1; the gain must still end at 1,
// not one step above it.
TEST(AudioCallbackTest, GainSettlesAtExactlyOneWhateverTheBufferSize) {
    for (unsigned frames : {10u, 48u, 100u, 7u}) {
        AudioCallbackState state;
        state.reset(0, false);
        settle(state, frames);
        settle(state, frames);
        Buffers buffers(frames);
        buffers.run(state, frames);
        for (unsigned i = 0; i < frames; ++i) {
            ASSERT_EQ(buffers.out[0][i], buffers.in[0][i] * 0.25) << frames << " frames, " << i;
        }
    }
}

TEST(AudioCallbackTest, MonoInputFeedsTheFirstInputToBothSides) {
    AudioCallbackState state;
    state.reset(8, true);
    settle(state, 32);
    Buffers buffers(32);
    buffers.run(state, 32);
    for (unsigned i = 0; i < 32; ++i) {
        EXPECT_EQ(buffers.out[0][i], buffers.in[0][i] * 0.25);
        EXPECT_EQ(buffers.out[1][i], buffers.in[0][i] * 0.25);
    }
}

// Every frame of every buffer is processed exactly once and no block reaches
// past the buffer's end, whether or not the block divides the buffer.
TEST(AudioCallbackTest, ProcessingBlocksStayInsideEachBuffer) {
    struct Case {
        unsigned frames;
        unsigned block;
    };
    const Case cases[] = {{64, 16}, {32, 64}, {48, 32}, {10, 4}, {5, 0}, {1, 1}};
    for (const Case& c : cases) {
        AudioCallbackState state;
        state.reset(c.block, false);
        settle(state, c.frames);
        for (int buffer = 0; buffer < 3; ++buffer) {
            Buffers buffers(c.frames);
            buffers.run(state, c.frames);
            std::vector<int> covered(c.frames, 0);
            for (const auto& [first, count] : buffers.calls) {
                ASSERT_GE(first, 0);
                ASSERT_LE(first + count, static_cast<int>(c.frames))
                    << c.frames << " frames, block " << c.block;
                for (int i = first; i < first + count; ++i) {
                    ++covered[static_cast<std::size_t>(i)];
                }
            }
            for (unsigned i = 0; i < c.frames; ++i) {
                ASSERT_EQ(covered[i], 1) << c.frames << " frames, block " << c.block;
                ASSERT_EQ(buffers.out[0][i], buffers.in[0][i] * 0.25);
            }
        }
    }
}

TEST(AudioCallbackTest, UnderflowIsReportedAndTheBufferStillFilled) {
    AudioCallbackState state;
    state.reset(4, false);
    std::ostringstream log;
    Buffers buffers(8);
    buffers.run(state, 8, true, &log);
    EXPECT_EQ(log.str(), "Stream underflow detected!\n");
    EXPECT_EQ(buffers.out[0], std::vector<double>(8, 0.0));
}

// The program's own processing: each output channel is its input channel, and
// only the frames asked for are touched.
TEST(AudioCallbackTest, PassThroughCopiesEachChannelAndNothingBeyond) {
    const std::vector<double> left{0.5, -0.25, 1.0};
    const std::vector<double> right{-1.0, 0.75, 0.0};
    std::vector<double> outLeft(4, 9.0);
    std::vector<double> outRight(4, 9.0);
    const double* inputs[2] = {left.data(), right.data()};
    double* outputs[2] = {outLeft.data(), outRight.data()};
    passThrough(inputs, outputs, 3);
    EXPECT_EQ(outLeft, (std::vector<double>{0.5, -0.25, 1.0, 9.0}));
    EXPECT_EQ(outRight, (std::vector<double>{-1.0, 0.75, 0.0, 9.0}));
}

}  // namespace
}  // namespace tessivane
