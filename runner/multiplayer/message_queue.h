#pragma once
// The queue of received messages that scripts read: at most 4000 records in arrival order, each
// with a taken flag. Taking a record only marks it, so that the records before a read position
// need not move on every read; a full queue first drops its taken records and then, still full,
// refuses the newcomer.
#include "runner/script/value.h"

#include <cstdint>
#include <vector>

constexpr size_t kMessageQueueCapacity = 4000;

struct RMessageRecord {
    int32_t from = 0; // sender's player id
    int32_t id = 0;   // message id
    RValue value;
    bool taken = false;
};

class MessageQueue {
  public:
    // False when the queue was full even after compaction and the record was dropped.
    bool add(RMessageRecord record);
    // The first record not taken from player `from` (0: anyone), marked taken; false when none.
    bool take(int32_t from, RMessageRecord& out);
    int count(int32_t from) const;
    // Marks every record of `from` (0: anyone) taken and compacts.
    void clear(int32_t from);
    uint64_t dropped() const { return m_dropped; }
    void reset();

  private:
    void compact();
    void skip_taken();
    std::vector<RMessageRecord> m_records;
    size_t m_read = 0; // the first record not taken
    uint64_t m_dropped = 0;
};
