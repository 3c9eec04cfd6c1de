#include "modules/param/keys/KeySender.h"

#include "platform/keys/KeyPoster.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarvik::key_sender_threads_test {

// The block tick queues presses on the processing thread while the GUI
// thread's idle tick posts them: every press queued is posted once.
TEST(KeySenderThreads, PressesCrossToTheGUIThread)
{
    RecordingKeyPoster recorder;
    KeyPoster::install(&recorder);
    {
        test::ModuleBench bench(48000, 64);
        KeySender& sender = bench.load(new KeySender);
        bench.setParameter(KeySender::Key, 2);
        std::vector<Sample> pulse(64, 0);
        pulse[0] = 1;
        bench.setInput(KeySender::DownIn, pulse);
        bench.runBlocks(1);
        std::atomic<bool> done{false};
        std::thread gui([&] {
            while (!done.load())
                sender.OnIdle(1);
            sender.OnIdle(1);
        });
        for (int block = 0; block < 500; ++block)
            sender.takeTriggers();
        done.store(true);
        gui.join();
        EXPECT_EQ(recorder.posted().size(), 500u);
        EXPECT_EQ(sender.droppedTransitions(), 0u);
    }
    KeyPoster::install(nullptr);
}

} // namespace tarvik::key_sender_threads_test
