// The read-ahead between socket and receive loop: blocks come out whole and in order, the socket is
// read only when the buffer is empty, and a failure arrives after every byte received before it.
#include "HttpTestSupport.h"

#include "gleanshot/http/ReceiveBuffer.h"
#include "veneerkit/socket/RootException.h"

#include <gtest/gtest.h>

using httptest::ScriptedSocket;

namespace {

// Drains `incoming` in blocks of `blockSize`; stops at the close or at a failure.
QByteArray drain(ReceiveBuffer &incoming, int blockSize, std::vector<int> *blockSizes, bool *failed)
{
    QByteArray all;
    try {
        for (;;) {
            const QByteArrayView block = incoming.receive(blockSize);
            if (block.isEmpty())
                break;
            blockSizes->push_back(int(block.size()));
            all.append(block);
        }
    } catch (const RootException &) {
        *failed = true;
    }
    return all;
}

TEST(ReceiveBuffer, HandsOutBlocksInOrderAndReadsSocketOnlyWhenEmpty)
{
    ScriptedSocket socket;
    const QByteArray big(ReceiveBuffer::kReadAheadSize + 1500, 'b');
    socket.pieces = {"head", big, "tail"};
    ReceiveBuffer incoming(socket);
    std::vector<int> blocks;
    bool failed = false;
    EXPECT_EQ(drain(incoming, 1024, &blocks, &failed), "head" + big + "tail");
    EXPECT_FALSE(failed);
    // head; the big piece in two socket reads (64 KiB, then 1500); tail; the close.
    EXPECT_EQ(socket.requestedLengths.size(), 5u);
    for (int length : socket.requestedLengths)
        EXPECT_EQ(length, ReceiveBuffer::kReadAheadSize);
    EXPECT_EQ(blocks.front(), 4);
    EXPECT_EQ(blocks[1], 1024);
    for (int size : blocks)
        EXPECT_LE(size, 1024);
}

TEST(ReceiveBuffer, FailureComesAfterEveryByteReceivedBeforeIt)
{
    ScriptedSocket socket;
    socket.pieces = {QByteArray(3000, 'x')};
    socket.failAtEnd = true;
    ReceiveBuffer incoming(socket);
    std::vector<int> blocks;
    bool failed = false;
    EXPECT_EQ(drain(incoming, 1024, &blocks, &failed), QByteArray(3000, 'x'));
    EXPECT_TRUE(failed);
    EXPECT_EQ(blocks, (std::vector<int>{1024, 1024, 952}));
}

TEST(ReceiveBuffer, ZeroLengthAsksNothing)
{
    ScriptedSocket socket;
    socket.pieces = {"data"};
    ReceiveBuffer incoming(socket);
    EXPECT_TRUE(incoming.receive(0).isEmpty());
    EXPECT_TRUE(socket.requestedLengths.empty());
}

} // namespace
