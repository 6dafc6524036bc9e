// The record queue and its data file.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <chrono>
#include <string>
#include <thread>

#include "AnalyticsWorld.h"
#include "analytics/sdk/RecordConsumer.h"

namespace quibex::test {
namespace {

using namespace std::chrono_literals;
using usage_analytics::kDataFileName;
using usage_analytics::kRecordLimit;
using usage_analytics::PropertiesNode;
using usage_analytics::RecordConsumer;
using usage_analytics::Sdk;

// A record text the collector accepts, told apart by its number.
std::string Record(int n) {
    // Records differ only in kt_n, so comparing lists of them shows both their order and which
    // numbers survived.
    return R"({"_track_id":1,"distinct_id":"d","event":"KtEventClick","lib":{"$lib":"cpp","$lib_method":"code","$lib_version":"0.9"},"properties":{"kt_n":)" +
           std::to_string(n) + R"(},"time":1,"type":"track"})";
}

// Both ends are included: Records(2, 1025) holds 1024 records.
std::vector<std::string> Records(int first, int last) {
    std::vector<std::string> records;
    for (int n = first; n <= last; ++n) {
        records.push_back(Record(n));
    }
    return records;
}

// The texts of the collector's stored records, in the order it stored them.
std::vector<std::string> StoredTexts(const collector::Collector& collector) {
    std::vector<std::string> texts;
    for (const auto& record : collector.Records()) {
        texts.push_back(record.text);
    }
    return texts;
}

class Queue : public AnalyticsWorld {
protected:
    // The file the consumer reads and writes when it is given the storage folder, as seen on the
    // host.
    std::filesystem::path dataFileHost() const { return storageHostPath() / kDataFileName; }
};

// No data file is given and the URL refuses every connection, so only the queue limit acts. 1025
// additions drop record 1 alone.
TEST_F(Queue, KeepsTheNewest1024Records) {
    RecordConsumer consumer(kUnreachableUrl, "");
    for (int n = 1; n <= 1025; ++n) {
        consumer.AddRecord(Record(n));
    }
    EXPECT_EQ(consumer.QueuedRecords(), Records(2, 1025)) << "the oldest record gives way";
}

// The data file holds one good record, an empty line and junk. Only the good record is sent, and
// it goes ahead of this run's two.
TEST_F(Queue, StoredRecordsComeFirstAndTheFileIsEmptiedAtTheFirstFlush) {
    writeFile(dataFileHost(), Record(100) + "\n\nnot a record\n");
    RecordConsumer consumer(collector().UploadUrl(), kStorageFolder);
    consumer.AddRecord(Record(1));
    consumer.AddRecord(Record(2));
    ASSERT_TRUE(consumer.FlushAll());
    EXPECT_EQ(StoredTexts(collector()),
              (std::vector<std::string>{Record(100), Record(1), Record(2)}))
        << "the stored record goes out before the records of this run";
    EXPECT_EQ(readFile(dataFileHost()), "") << "the data file is emptied once read";
}

struct DataFileLinesCase {
    const char* what;
    std::string content;
    std::vector<std::string> loaded;
};

TEST_F(Queue, OnlyLinesThatLookLikeRecordsAreLoaded) {
    // A leading blank rejects a line even though the rest of it is a record. A line cut off after
    // its opening brace is dropped while the line after it still loads. Both '\r\n' and a missing
    // final line end are accepted.
    const DataFileLinesCase kCases[] = {
        {"record, empty line, junk", Record(1) + "\n\nnot a record\n", {Record(1)}},
        {"Windows line ends", Record(1) + "\r\n" + Record(2) + "\r\n", Records(1, 2)},
        {"last line without a line end", Record(1) + "\n" + Record(2), Records(1, 2)},
        {"opening brace only", "{\"cut off\n" + Record(3) + "\n", {Record(3)}},
        {"leading blank", " " + Record(1) + "\n", {}},
        {"empty file", "", {}},
    };
    for (const DataFileLinesCase& c : kCases) {
        writeFile(dataFileHost(), c.content);
        // The unreachable URL makes FlushBatch fail whenever a record was loaded, so the loaded
        // records stay in the queue where they can be inspected. The error output is captured and
        // discarded.
        RecordConsumer consumer(kUnreachableUrl, kStorageFolder);
        bool sent = false;
        (void)StderrOf([&] { sent = consumer.FlushBatch(); });
        // FlushBatch reports true here only when there was nothing to send.
        EXPECT_EQ(sent, c.loaded.empty()) << c.what << ": only an empty queue counts as sent here";
        EXPECT_EQ(consumer.QueuedRecords(), c.loaded) << c.what;
        // Close writes the queue back, so afterwards the file must hold exactly the lines that
        // were loaded.
        consumer.Close();
        EXPECT_EQ(Lines(readFile(dataFileHost())), c.loaded) << c.what << ": stored again at close";
    }
}

// This run adds 1020 records (101 to 1120), leaving room for 1024 - 1020 = 4 of the 10 stored
// ones. The newest stored records, 7 to 10, take that room and sit in front of this run's records.
TEST_F(Queue, LoadingFillsOnlyTheRoomLeft) {
    std::string content;
    for (const std::string& record : Records(1, 10)) {
        content += record + "\n";
    }
    writeFile(dataFileHost(), content);
    RecordConsumer consumer(kUnreachableUrl, kStorageFolder);
    for (int n = 101; n <= 1120; ++n) {
        consumer.AddRecord(Record(n));
    }
    (void)StderrOf([&] { EXPECT_FALSE(consumer.FlushBatch()); });
    const auto queued = consumer.QueuedRecords();
    ASSERT_EQ(queued.size(), kRecordLimit);
    EXPECT_EQ(std::vector<std::string>(queued.begin(), queued.begin() + 4), Records(7, 10))
        << "room for 4: the last 4 stored records, in file order";
    EXPECT_EQ(queued[4], Record(101));
    EXPECT_EQ(queued.back(), Record(1120));
}

// With 1024 records already queued, no stored record fits. The file is still emptied, so record 1
// is gone from both the file and the queue.
TEST_F(Queue, FullQueueStillEmptiesTheFile) {
    writeFile(dataFileHost(), Record(1) + "\n");
    RecordConsumer consumer(kUnreachableUrl, kStorageFolder);
    for (int n = 1; n <= 1024; ++n) {
        consumer.AddRecord(Record(1000 + n));
    }
    (void)StderrOf([&] { EXPECT_FALSE(consumer.FlushBatch()); });
    EXPECT_EQ(consumer.QueuedRecords(), Records(1001, 2024)) << "no room: nothing is loaded";
    EXPECT_EQ(readFile(dataFileHost()), "");
}

// All 30 records leave in one batch. While the collector holds it, 1000 new records fill the
// queue, and then the upload fails with 500. Only 1024 - 1000 = 24 of the batch fit back, the
// newest ones: records 7 to 30, in front of 1001 to 2000.
TEST_F(Queue, FailedBatchGivesUpItsOldestRecordsWhenTheQueueFilledMeanwhile) {
    RecordConsumer consumer(collector().UploadUrl(), "");
    for (int n = 1; n <= 30; ++n) {
        consumer.AddRecord(Record(n));
    }
    collector().HoldUploads(true);
    bool flushed = true;
    // FlushBatch blocks on this thread until the collector releases the held upload.
    std::thread flusher([&] { flushed = consumer.FlushBatch(); });
    ASSERT_TRUE(collector().WaitForArrivals(1, 20s)) << "the batch should reach the collector";
    EXPECT_EQ(consumer.QueueSize(), 0u) << "the batch is out of the queue while it travels";
    for (int n = 1001; n <= 2000; ++n) {
        consumer.AddRecord(Record(n));
    }
    // Makes the held upload fail with status 500 once it is released.
    collector().SetFaults({500, 0, false, -1});
    collector().HoldUploads(false);
    flusher.join();
    EXPECT_FALSE(flushed);
    std::vector<std::string> expected = Records(7, 30);
    const auto later = Records(1001, 2000);
    expected.insert(expected.end(), later.begin(), later.end());
    EXPECT_EQ(consumer.QueuedRecords(), expected)
        << "room for 24: the last 24 records of the batch go back in front";
}

// The batch takes 30 records: stored record 100 plus records 1 to 29. That leaves 30 and 31
// queued. SaveNow while the batch is held must write all 32 records, oldest first.
TEST_F(Queue, SaveNowKeepsTheBatchOnItsWayAndTheQueueUntilTheyAreDelivered) {
    writeFile(dataFileHost(), Record(100) + "\n");
    RecordConsumer consumer(collector().UploadUrl(), kStorageFolder);
    for (int n = 1; n <= 31; ++n) {
        consumer.AddRecord(Record(n));
    }
    collector().HoldUploads(true);
    bool flushed = false;
    std::thread flusher([&] { flushed = consumer.FlushBatch(); });
    ASSERT_TRUE(collector().WaitForArrivals(1, 20s)) << "the batch should reach the collector";

    consumer.SaveNow();
    std::vector<std::string> undelivered = {Record(100)};
    const auto run = Records(1, 31);
    undelivered.insert(undelivered.end(), run.begin(), run.end());
    EXPECT_EQ(Lines(readFile(dataFileHost())), undelivered)
        << "the stored record, the batch on its way and the queue, oldest first";
    EXPECT_EQ(consumer.QueuedRecords(), Records(30, 31))
        << "the stored record went first: 30 are on their way, 2 wait, and saving leaves them";

    collector().HoldUploads(false);
    flusher.join();
    EXPECT_TRUE(flushed);
    // After delivery, SaveNow rewrites the file with only the queue, 30 and 31.
    consumer.SaveNow();
    EXPECT_EQ(Lines(readFile(dataFileHost())), Records(30, 31)) << "the delivered batch is gone";
    consumer.Close();
    EXPECT_EQ(Lines(readFile(dataFileHost())), Records(30, 31));
}

// Lets the process grow no file beyond `bytes` while it lives; writes past
// that fail (EFBIG) as on a disk that just filled up.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first so that a write past the limit fails with EFBIG instead of the
    // signal ending the test process. The old limit and handler are kept for the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    // The limit is lifted before the old handler comes back, so a write made between the two calls
    // cannot raise SIGXFSZ under that handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// 40 records are saved. A 41st is then added and saving is tried under a limit of half the file's
// size. The 40 stored records must survive intact, and a later save without the limit writes all
// 41.
TEST_F(Queue, ASaveThatFailsHalfWayKeepsTheRecordsStoredBefore) {
    RecordConsumer consumer(kUnreachableUrl, kStorageFolder);
    for (int n = 1; n <= 40; ++n) {
        consumer.AddRecord(Record(n));
    }
    consumer.SaveNow();
    const std::string stored = readFile(dataFileHost());
    ASSERT_EQ(Lines(stored), Records(1, 40));

    consumer.AddRecord(Record(41));
    {
        // Neither a replacement nor the longer content fits any more.
        FileSizeLimit full(stored.size() / 2);
        consumer.SaveNow();
    }
    EXPECT_EQ(Lines(readFile(dataFileHost())), Records(1, 40))
        << "the records stored before are all still there, none cut off";

    consumer.SaveNow();
    EXPECT_EQ(Lines(readFile(dataFileHost())), Records(1, 41)) << "with room again, all of them";
}

struct DataPathCase {
    const char* what;
    std::string dataPath;            // as the library is given it
    std::filesystem::path hostFile;  // where the records must be kept, inside the storage folder
};

// Each path form is used for two runs. The first run tracks one event and stores it at Destroy;
// the second run sends it at FlushAll and leaves the file empty when it closes.
TEST_F(Queue, RecordsQueuedAtCloseComeBackAfterARestart) {
    const DataPathCase kCases[] = {
        {"folder with a trailing backslash", kStorageFolder, kDataFileName},
        {"folder without it", "C:\\Users\\test\\AppData\\Local\\KTLocal\\Quibex", kDataFileName},
        {"a file", "C:\\Users\\test\\AppData\\Local\\KTLocal\\Quibex\\records.txt", "records.txt"},
    };
    for (const DataPathCase& c : kCases) {
        SCOPED_TRACE(c.what);
        initSdk("device-1", false, c.dataPath);
        PropertiesNode properties;
        properties.SetNumber("kt_n", int32_t{1});
        ASSERT_TRUE(Sdk::TrackEvent("KtEventClick", properties));
        // The record as the library built it, taken from the queue before Destroy writes it to the
        // file.
        const std::string built = queued().front();
        Sdk::Destroy();
        EXPECT_EQ(readFile(storageHostPath() / c.hostFile), built + "\n")
            << "the queued record is stored, one per line";

        const std::size_t before = collector().Records().size();
        initSdk("device-1", false, c.dataPath);
        ASSERT_TRUE(Sdk::FlushAll());
        const auto stored = collector().Records();
        ASSERT_EQ(stored.size(), before + 1);
        EXPECT_EQ(stored.back().text, built)
            << "the record of the previous run reaches the collector";
        Sdk::Destroy();
        EXPECT_EQ(readFile(storageHostPath() / c.hostFile), "");
    }
}

// The paths name a missing drive, a missing folder, or nothing at all. Sending still works, and
// Close keeps the one queued record in memory even when it is called twice.
TEST_F(Queue, UnusableDataFilesAreIgnored) {
    const char* const kPaths[] = {"Q:\\no such drive\\records.dat", "C:\\missing\\folder\\x.dat",
                                  ""};
    for (const char* path : kPaths) {
        RecordConsumer consumer(collector().UploadUrl(), path);
        consumer.AddRecord(Record(1));
        EXPECT_TRUE(consumer.FlushAll()) << path;
        consumer.AddRecord(Record(2));
        consumer.Close();
        consumer.Close();
        EXPECT_EQ(consumer.QueueSize(), 1u) << "close keeps the queue; nothing was lost: " << path;
    }
    // Using the missing folder as a data path must not create it.
    EXPECT_FALSE(std::filesystem::exists(driveC() / "missing"));
}

}  // namespace
}  // namespace quibex::test
