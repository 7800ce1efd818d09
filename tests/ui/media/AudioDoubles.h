/*
 * AudioViz gets its tap, its microphone and its random numbers through the functions in Sources,
 * and sources() fills these with lambdas that point back to this object. It must therefore stay at
 * the same address while an AudioViz made from it uses them. Calls end up in the counters here,
 * and a test sends sound by calling the stored samples function.
 */
#pragma once
// Stand-ins for the sound server behind AudioViz: a tap and a microphone that record what is asked of
// them and deliver what the test hands them.
#include "core/drawer/ScreenLockMonitor.h"
#include "core/media/AudioViz.h"

#include <QRandomGenerator>
#include <memory>
#include <vector>

struct AudioDoubles {
    struct Tap : AudioViz::SystemTap {
        AudioDoubles& owner;
        explicit Tap(AudioDoubles& o) : owner(o) { owner.taps.push_back(this); }
        // Leaving the list on destruction keeps taps free of dangling pointers.
        ~Tap() override { std::erase(owner.taps, this); }
        void start() override { ++owner.tapStarts; }
        void stop() override { ++owner.tapStops; }
    };
    struct Mic : AudioViz::Microphone {
        AudioDoubles& owner;
        explicit Mic(AudioDoubles& o) : owner(o) {}
        Started start(Samples samples) override
        {
            ++owner.micStarts;
            // Kept even when micAnswer reports a failure. A test sets micAnswer before the start
            // it is meant for.
            owner.samples = std::move(samples);
            return owner.micAnswer;
        }
        void stop() override { ++owner.micStops; }
    };

    std::vector<Tap*> taps; // alive
    int tapStarts = 0;
    int tapStops = 0;
    int micStarts = 0;
    int micStops = 0;
    AudioViz::Microphone::Started micAnswer;
    AudioViz::Microphone::Samples samples;
    // A fixed seed gives the same noise in each run.
    QRandomGenerator random{7};
    ScreenLockMonitor monitor{nullptr};

    AudioViz::Sources sources()
    {
        AudioViz::Sources s;
        s.makeTap = [this] { return std::make_unique<Tap>(*this); };
        s.makeMicrophone = [this] { return std::make_unique<Mic>(*this); };
        s.random = [this] { return random.generateDouble(); };
        return s;
    }
    std::unique_ptr<AudioViz> make() { return std::make_unique<AudioViz>(monitor, sources()); }
};
