// The media conversion library as the component and the tool use it: loaded
// with dlopen, reached through its two exports and the interfaces only, on
// files that the test makes with FFmpeg's encoders.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/support/FakeSource.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TempDir.h"
#include "VornCodec.h"

namespace VornTest {
namespace {

// Times in the library's interfaces count units of 100 ns, so a second is 10,000,000 of them and a
// picture at 25 fps lasts 400,000.
constexpr int64_t kSecond = 10000000;

// A copy of one sample's times and bytes, which stays valid after the sample is released and its
// buffer reused. The read-ahead and short-run tests also fill it from audio samples, as nothing in
// it depends on the stream type.
struct Picture {
    int64_t start;
    int64_t end;
    std::vector<uint8_t> bytes;
};

// The media files are made once and shared by the whole suite, while the library is loaded and its
// manager created anew for each test. Tests add files of their own to the same directory, so a new
// test has to pick a name that no other test expects to hold something else.
class Codec : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        // File names are glued straight onto this string, so it has to end in a directory
        // separator.
        const std::string d = s_dir->Path("").string();
        // Audio: a 440-Hz tone, 3 s, in several codecs and layouts.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=22050:d=3 -c:a pcm_s16le " + d + "mono.wav"));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=3 -ac 2 -c:a libmp3lame " + d + "stereo.mp3"));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=48000:d=3 -af \"pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0\" "
                           "-c:a aac " + d + "surround.m4a"));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=3 -ac 2 -c:a flac " + d + "stereo.flac"));
        // Video: 718 x 574 MPEG-2, 25 fps, with an audio track that starts 0.5 s after the video.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=718x574:r=25:d=3 -itsoffset 0.5 -f lavfi -i sine=f=300:r=48000:d=2 "
                           "-map 0:v -map 1:a -c:v mpeg2video -g 12 -q:v 2 -c:a mp2 " + d + "late-audio.mkv"));
        // A picture whose V and U planes differ: red is Y 81, U 90, V 240 in limited range.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0xFF0000:s=64x48:r=25:d=1 -c:v ffv1 -pix_fmt yuv420p " + d + "red.mkv"));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    // Gets the manager in the steps a client takes: load, look up both exports, check the version,
    // create the object, then ask it for the Ex5 interface that the tests call. A failed ASSERT
    // leaves the later members null, which TearDown allows for.
    void SetUp() override {
        // RTLD_NOW resolves every function at load, so a missing symbol fails here with a dlerror
        // text and not in the middle of some test. RTLD_LOCAL keeps the library's symbols out of
        // the lookups of other modules.
        m_module = dlopen(VORN_CODEC_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        auto version = reinterpret_cast<VornCodecInterfaceVersionFn>(dlsym(m_module, "GetInterfaceVersion"));
        auto create = reinterpret_cast<VornCodecCreateObjectFn>(dlsym(m_module, "CreateObject"));
        ASSERT_NE(version, nullptr);
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(version(), 279);
        void* object = nullptr;
        ASSERT_EQ(create(&CLSID_VornConvertManager, &object), VornCom::kSOk);
        auto* manager = static_cast<IConvertManager*>(object);
        manager->SetMessageSink(nullptr);
        void* ex5 = nullptr;
        ASSERT_EQ(manager->QueryInterface(IID_IConvertManagerEx5, &ex5), VornCom::kSOk);
        m_manager = static_cast<IConvertManagerEx5*>(ex5);
        // Creation gave one reference and QueryInterface a second. The first is dropped here, and
        // the one left belongs to m_manager.
        EXPECT_EQ(manager->Release(), 1u);
    }

    // Runs after a failed SetUp too, hence both null checks. The manager has to go before dlclose,
    // because the code of its Release lies in the module. A count of 0 shows that nothing else
    // still holds the manager.
    void TearDown() override {
        if (m_manager) {
            EXPECT_EQ(m_manager->Release(), 0u);
        }
        if (m_module) dlclose(m_module);
    }

    // The source, or null with the error's description in *error.
    IConvertSource* Open(const std::string& name, uint32_t option, std::string* error = nullptr) {
        // Held in a variable because c_str() points into it and must stay valid through the
        // OpenSource call.
        const auto path = s_dir->Wide(name);
        IConvertSource* source = nullptr;
        const std::string described = Describe(m_manager->OpenSource(path.c_str(), option, &source, 0));
        if (error) *error = described;
        return source;
    }

    // Reads to the end of the stream and joins the samples into one run of interleaved values.
    // *firstStart is written only when a sample arrives, so callers preset it to a value that
    // fails their check if the stream turns out empty.
    static std::vector<int16_t> ReadPcm(IConvertSource* source, int64_t* firstStart = nullptr) {
        std::vector<int16_t> pcm;
        bool first = true;
        while (IConvertSample* sample = source->GetNextSample()) {
            int64_t start = 0;
            int64_t end = 0;
            EXPECT_EQ(Describe(sample->GetTime(&start, &end)), "ok");
            if (first && firstStart) *firstStart = start;
            first = false;
            uint8_t* data = nullptr;
            int32_t length = 0;
            EXPECT_EQ(Describe(sample->GetData(&data, &length)), "ok");
            // The length is in bytes and a value takes two, so 4096 bytes add 2048 values.
            const size_t count = static_cast<size_t>(length) / 2;
            const size_t at = pcm.size();
            pcm.resize(at + count);
            // Copied as bytes, since a uint8_t pointer promises no alignment for reading int16_t
            // through it.
            std::memcpy(pcm.data() + at, data, count * 2);
            // Zero means this was the sole reference: the source keeps none on a sample it has
            // handed out.
            EXPECT_EQ(sample->Release(), 0u);
        }
        return pcm;
    }

    // Reads at most limit samples and leaves the source at the one after them, so a later call
    // goes on from there. The limit is tested before the next sample is fetched, so none is taken
    // and then lost.
    static std::vector<Picture> ReadPictures(IConvertSource* source, size_t limit) {
        std::vector<Picture> pictures;
        while (pictures.size() < limit) {
            IConvertSample* sample = source->GetNextSample();
            if (!sample) break;
            Picture picture;
            EXPECT_EQ(Describe(sample->GetTime(&picture.start, &picture.end)), "ok");
            uint8_t* data = nullptr;
            int32_t length = 0;
            EXPECT_EQ(Describe(sample->GetData(&data, &length)), "ok");
            // The bytes have to be copied before the Release below, after which the buffer may
            // hold another picture.
            picture.bytes.assign(data, data + length);
            sample->Release();
            pictures.push_back(std::move(picture));
        }
        return pictures;
    }

    // Set before the first test of the suite and deleted after the last, so files written by one
    // test are still there for the next.
    static TempDir* s_dir;
    void* m_module = nullptr;
    // The one reference the fixture owns. It is valid only while m_module stays loaded.
    IConvertManagerEx5* m_manager = nullptr;
};

TempDir* Codec::s_dir = nullptr;

TEST_F(Codec, RefusesWrongArgumentsAndUnknownClasses) {
    auto create = reinterpret_cast<VornCodecCreateObjectFn>(dlsym(m_module, "CreateObject"));
    // Starts as a non-null value, so that the null check below proves that the failing call
    // cleared it. The source pointer further down is preset for the same reason.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(create(&CLSID_VornContentFinder, &object), VornCom::kENoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(create(nullptr, &object), VornCom::kEInvalidArg);

    IConvertSource* source = reinterpret_cast<IConvertSource*>(1);
    const auto path = s_dir->Wide("mono.wav");
    EXPECT_EQ(Describe(m_manager->OpenSource(nullptr, kVornCodecAudio, &source, 0)),
              "1 CVornCodecManager::OpenSource: no file name");
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(Describe(m_manager->OpenSource(path.c_str(), 7, &source, 0)),
              "1 CVornCodecManager::OpenSource: invalid option 7");
    // A valid flag does not make up for a wrong stream choice, and the message reports the whole
    // value passed: the flag together with 2 gives 18.
    EXPECT_EQ(Describe(m_manager->OpenSource(path.c_str(), kVornCodecReadAhead | 2, &source, 0)),
              "1 CVornCodecManager::OpenSource: invalid option 18");
    EXPECT_EQ(Describe(m_manager->OpenSource(path.c_str(), kVornCodecAudio, nullptr, 0)),
              "1 CVornCodecManager::OpenSource: null pointer argument");

    source = Open("mono.wav", kVornCodecAudio);
    ASSERT_NE(source, nullptr);
    void* graph = nullptr;
    const VornCom::IID graphBuilder = {0x56a868a9, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
    EXPECT_EQ(source->QueryInterface(graphBuilder, &graph), VornCom::kENoInterface);
    // One byte short of the 18 that the fields of a WAVEFORMATEX take, so it tests the very edge
    // of the size check.
    uint8_t small[17];
    EXPECT_EQ(Describe(source->GetWaveFormat(small, sizeof small)), "1 CVornCodecSource::GetWaveFormat: buffer too small");
    EXPECT_EQ(Describe(source->Seek(-1)), "1 CVornCodecSource::Seek: invalid seek position");
    EXPECT_EQ(source->Release(), 0u);
}

// Counts the opens of one file, as the kernel reports them.
class OpenWatch {
public:
    // Non-blocking, so that Opens can empty the queue and return instead of waiting for an event.
    // If the queue cannot be made, no watch is tried and m_watch becomes -1. m_queue has to stay
    // declared before m_watch, whose value depends on it.
    explicit OpenWatch(const std::filesystem::path& file) : m_queue(inotify_init1(IN_NONBLOCK)) {
        m_watch = m_queue >= 0 ? inotify_add_watch(m_queue, file.c_str(), IN_OPEN) : -1;
    }
    // Closing the queue also drops the watch that belongs to it.
    ~OpenWatch() {
        if (m_queue >= 0) close(m_queue);
    }
    // A copy would close the same descriptor a second time, perhaps after it had been given to
    // another file.
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Has to be checked before a count of 0 is relied on: without a watch Opens also returns 0,
    // and a test that expects no opens would pass without proof.
    bool Watching() const { return m_watch >= 0; }
    // Takes the events out of the queue, so each call tells of the opens since the call before it.
    // The kernel may merge equal events that wait unread one after the other, so compare the
    // result with zero and not with an exact number.
    int Opens() {
        // Aligned because the bytes are read in place as inotify_event structures.
        alignas(inotify_event) char buffer[4096];
        int opens = 0;
        for (;;) {
            const ssize_t length = read(m_queue, buffer, sizeof buffer);
            // An empty non-blocking queue makes read return -1, which is the normal way out of the
            // loop. Any other read error ends it as well.
            if (length <= 0) return opens;
            for (const char* p = buffer; p < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->mask & IN_OPEN) ++opens;
                // Events vary in size: a fixed head, then len bytes of name. One read can return
                // several, so the next one starts after both parts.
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int m_queue;
    int m_watch;
};

// Files that name another local file (an HLS playlist and a concatenation
// list, both under a media file's name) are refused before it is opened;
// other protocols than the file are refused by name.
TEST_F(Codec, OpensLocalFilesOnlyAndNothingTheyName) {
    const std::string d = s_dir->Path("").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=22050:d=3 -c:a mp2 " + d + "secret.ts"));
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything opens it. The same holds for the list below.
    std::ofstream(s_dir->Path("upload.mkv")) << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:3.0,\nsecret.ts\n"
                                                "#EXT-X-ENDLIST\n";
    std::ofstream(s_dir->Path("list.mkv")) << "ffconcat version 1.0\nfile 'secret.ts'\n";
    // Set up after the encoder has finished with secret.ts, so that the encoder's own opens are
    // not counted.
    OpenWatch secret(s_dir->Path("secret.ts"));
    ASSERT_TRUE(secret.Watching());
    // The names end in .mkv, yet the expected errors speak of 'hls' and 'concat': the format is
    // told from the content, and a harmless file name must not get a playlist through. The second
    // case takes the same check through a video, read-ahead open.
    struct {
        std::string name;
        uint32_t option;
        std::string error;
    } const refused[] = {
        {"upload.mkv", kVornCodecAudio,
         "1 CVornCodecSource::Open: refused '" + d + "upload.mkv': a 'hls' file may name other files or URLs, "
         "which are not opened"},
        {"upload.mkv", kVornCodecVideo | kVornCodecReadAhead,
         "1 CVornCodecSource::Open: refused '" + d + "upload.mkv': a 'hls' file may name other files or URLs, "
         "which are not opened"},
        {"list.mkv", kVornCodecAudio,
         "1 CVornCodecSource::Open: refused '" + d + "list.mkv': a 'concat' file may name other files or URLs, "
         "which are not opened"},
    };
    for (const auto& c : refused) {
        std::string error;
        EXPECT_EQ(Open(c.name, c.option, &error), nullptr);
        EXPECT_EQ(error, c.error);
    }
    // The last two wrap the path of a file that exists and can be played, so their refusal cannot
    // come from a missing file.
    for (const std::string& url : {std::string("http://127.0.0.1:9/secret.ts"), "concat:" + d + "secret.ts|" + d + "secret.ts",
                                  "subfile,,start,0,end,0,,:" + d + "secret.ts"}) {
        const std::u16string utf16 = std::filesystem::u8path(url).u16string();
        // Each UTF-16 unit becomes one VornChar, the character type that OpenSource takes.
        const std::basic_string<VornCom::VornChar> wide(utf16.begin(), utf16.end());
        IConvertSource* source = nullptr;
        const std::string error = Describe(m_manager->OpenSource(wide.c_str(), kVornCodecAudio, &source, 0));
        EXPECT_EQ(source, nullptr);
        // rfind with position 0 can match at the very start and nowhere else, so this is a test
        // for a prefix. The protocol name after it differs from case to case.
        EXPECT_EQ(error.rfind("1 CVornCodecSource::Open: refused '" + url + "': only local files are read, not the '", 0),
                  0u) << error;
    }
    // Covers the refused files and the refused URLs together. It also empties the queue, so the
    // count at the end of the test belongs to the permitted open alone.
    EXPECT_EQ(secret.Opens(), 0);

    // Asked for, the playlist is followed: the watch sees the file it names opened.
    std::string error;
    IConvertSource* source = Open("upload.mkv", kVornCodecAudio | kVornCodecAllowReferences, &error);
    ASSERT_NE(source, nullptr) << error;
    // One channel at 22,050 Hz: more than 44,100 values means that over two of the tone's three
    // seconds came through the playlist.
    EXPECT_GT(ReadPcm(source).size(), 2u * 22050u);
    EXPECT_EQ(source->Release(), 0u);
    // Shows too that the watch does notice an open by the library, without which the zero above
    // would mean little.
    EXPECT_GT(secret.Opens(), 0);
}

TEST_F(Codec, AudioFormatsAreInterleaved16BitAtTheStreamsRate) {
    // The other format fields follow from these two numbers: surround.m4a with 6 channels at
    // 48,000 Hz has blocks of 6 * 2 = 12 bytes and 576,000 bytes per second.
    struct Case {
        const char* file;
        uint16_t channels;
        uint32_t rate;
    } cases[] = {{"mono.wav", 1, 22050}, {"stereo.mp3", 2, 44100}, {"surround.m4a", 6, 48000},
                 {"stereo.flac", 2, 44100}, {"late-audio.mkv", 1, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IConvertSource* source = Open(c.file, kVornCodecAudio);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->IsUncompressed(), 1);
        ASSERT_NE(source->GetMediaType(), nullptr);
        EXPECT_TRUE(source->GetMediaType()->majorType == VornCom::MEDIATYPE_Audio);
        VornCom::WAVEFORMATEX format{};
        EXPECT_EQ(Describe(source->GetWaveFormat(&format, sizeof format)), "ok");
        EXPECT_EQ(format.formatTag, 1);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.samplesPerSec, c.rate);
        EXPECT_EQ(format.bitsPerSample, 16);
        EXPECT_EQ(format.blockAlign, c.channels * 2);
        EXPECT_EQ(format.avgBytesPerSec, c.rate * c.channels * 2);
        EXPECT_EQ(format.extraSize, 0);
        // Holds for late-audio.mkv too, though its audio lasts 2 s: the duration is that of the
        // container, whose video runs for 3 s. The margin leaves room for the padding that lossy
        // encoders add.
        EXPECT_NEAR(static_cast<double>(source->GetDuration()) / kSecond, 3.0, 0.15);
        const std::vector<int16_t> pcm = ReadPcm(source);
        // Values divided by channels and rate give seconds: 264,600 / 2 / 44,100 = 3 for
        // stereo.flac. Mono at 48,000 Hz picks out late-audio.mkv, the one case with a 2 s track.
        EXPECT_NEAR(static_cast<double>(pcm.size()) / c.channels / c.rate, c.channels == 1 && c.rate == 48000 ? 2.0 : 3.0,
                    0.1);
        // The end of the stream stays the end.
        EXPECT_EQ(source->GetNextSample(), nullptr);
        EXPECT_EQ(source->Release(), 0u);
    }
}

// Reads the file once in full, then expects each seek to give exactly the tail of that reading.
// This needs lossless files, in which a frame decodes to the same values wherever decoding began.
TEST_F(Codec, AudioSeekIsExactToTheSample) {
    for (const char* file : {"mono.wav", "stereo.flac"}) {
        SCOPED_TRACE(file);
        IConvertSource* source = Open(file, kVornCodecAudio);
        ASSERT_NE(source, nullptr);
        VornCom::WAVEFORMATEX format{};
        ASSERT_EQ(Describe(source->GetWaveFormat(&format, sizeof format)), "ok");
        ASSERT_EQ(Describe(source->Seek(0)), "ok");
        const std::vector<int16_t> whole = ReadPcm(source);
        EXPECT_EQ(whole.size(), size_t{3} * format.samplesPerSec * format.channels);
        // The targets are a time between two frames, one that falls exactly on a frame, and one a
        // single unit past a frame, where rounding down would give one frame too many.
        for (int64_t target : {int64_t{12345678}, int64_t{kSecond}, int64_t{2 * kSecond + 1}}) {
            SCOPED_TRACE(target);
            ASSERT_EQ(Describe(source->Seek(target)), "ok");
            int64_t firstStart = -1;
            const std::vector<int16_t> rest = ReadPcm(source, &firstStart);
            // Rounds up to the first frame that starts at or after the target. For 12345678 at
            // 22,050 Hz the quotient is 27222.2, so delivery begins with frame 27223; for exactly
            // one second it stays 22050.
            const int64_t firstFrame = (target * format.samplesPerSec + kSecond - 1) / kSecond;
            EXPECT_GE(firstStart, 0);
            // Times after a seek count from the target, so the first start is the gap up to the
            // next frame and is shorter than a frame. At 22,050 Hz a frame lasts 453 units; frame
            // 27223 starts about 354 after 12345678.
            EXPECT_LT(firstStart, kSecond / format.samplesPerSec + 1);
            // firstFrame counts frames and the vectors count single values, hence the factor of
            // channels here and in the comparison below.
            ASSERT_EQ(rest.size(), whole.size() - static_cast<size_t>(firstFrame) * format.channels);
            EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + firstFrame * format.channels));
        }
        EXPECT_EQ(source->Release(), 0u);
    }
}

// Compares start and length but not the values, since a lossy decoder's output after a seek can
// depend on what it decoded before. Seeking to 1.7 s in a 3 s tone leaves 1.3 s.
TEST_F(Codec, CompressedAudioSeekStartsAtTheTarget) {
    for (const char* file : {"stereo.mp3", "surround.m4a"}) {
        SCOPED_TRACE(file);
        IConvertSource* source = Open(file, kVornCodecAudio);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(Describe(source->Seek(17000000)), "ok");
        int64_t firstStart = -1;
        const std::vector<int16_t> rest = ReadPcm(source, &firstStart);
        EXPECT_GE(firstStart, 0);
        // 1000 units are 0.1 ms, a few frames at these rates. An MP3 packet of 1152 frames lasts
        // about 261,000 units, so a source that merely started at a packet's edge would as a rule
        // miss this.
        EXPECT_LT(firstStart, 1000);
        VornCom::WAVEFORMATEX format{};
        ASSERT_EQ(Describe(source->GetWaveFormat(&format, sizeof format)), "ok");
        EXPECT_NEAR(static_cast<double>(rest.size()) / format.channels / format.samplesPerSec, 1.3, 0.06);
        EXPECT_EQ(source->Release(), 0u);
    }
}

TEST_F(Codec, VideoIsYv12WithItsFormat) {
    std::vector<std::string> files = {"late-audio.mkv"};
    const std::string d = s_dir->Path("").string();
    // Without this encoder the test still runs on the MPEG-2 file made for the suite.
    if (HasEncoder("libx264")) {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=718x574:r=25:d=2 -c:v libx264 -preset ultrafast -g 10 " + d + "h264.mp4"));
        files.push_back("h264.mp4");
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        IConvertSource* source = Open(file, kVornCodecVideo);
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->GetMediaType()->majorType == VornCom::MEDIATYPE_Video);
        VornCom::VIDEOINFOHEADER2 info{};
        EXPECT_EQ(Describe(source->GetWaveFormat(&info, sizeof info)), "ok");
        EXPECT_EQ(info.bmiHeader.width, 718);
        EXPECT_EQ(info.bmiHeader.height, 574);
        EXPECT_EQ(info.bmiHeader.compression, VornCom::kFourccYV12);
        EXPECT_EQ(info.avgTimePerFrame, 400000);
        // 718 and 574 share the factor 2, so the ratio is expected in lowest terms, 359 to 287.
        EXPECT_EQ(info.pictAspectRatioX, 359u);
        EXPECT_EQ(info.pictAspectRatioY, 287u);
        const std::vector<Picture> pictures = ReadPictures(source, 3);
        ASSERT_EQ(pictures.size(), 3u);
        for (size_t i = 0; i < pictures.size(); ++i) {
            // A full luma plane and two chroma planes of half the width and height: 412,132 + 2 *
            // 103,033 = 618,198 bytes. Padding at the ends of rows would make it larger.
            EXPECT_EQ(pictures[i].bytes.size(), size_t{718} * 574 + 2 * size_t{359} * 287);
            // Each picture starts where the one before it ends: 0, 400000, 800000.
            EXPECT_EQ(pictures[i].start, static_cast<int64_t>(i) * 400000);
            EXPECT_EQ(pictures[i].end, static_cast<int64_t>(i + 1) * 400000);
        }
        EXPECT_EQ(source->Release(), 0u);
    }
}

TEST_F(Codec, VPlaneComesBeforeUPlane) {
    IConvertSource* source = Open("red.mkv", kVornCodecVideo);
    ASSERT_NE(source, nullptr);
    const std::vector<Picture> pictures = ReadPictures(source, 1);
    ASSERT_EQ(pictures.size(), 1u);
    const std::vector<uint8_t>& bytes = pictures[0].bytes;
    // The Y plane takes 3072 bytes and each chroma plane 768, so V starts at byte 3072 and U at
    // 3840. The two differ widely for red, so swapped planes cannot pass.
    ASSERT_EQ(bytes.size(), size_t{64 * 48 + 2 * 32 * 24});
    EXPECT_NEAR(bytes[0], 81, 2);
    EXPECT_NEAR(bytes[64 * 48], 240, 2);            // V
    EXPECT_NEAR(bytes[64 * 48 + 32 * 24], 90, 2);   // U
    EXPECT_EQ(source->Release(), 0u);
}

// Pictures of another pixel format than yuv420p are converted; at every
// size, the narrowest included, each plane holds its own values and nothing
// spills into the next plane.
TEST_F(Codec, ConvertedPicturesAreWholeAtEverySize) {
    // Small and odd sizes on purpose, where a row is shorter than the blocks that fast conversion
    // code tends to write. In the 1 x 5 case a chroma plane is 1 x 3.
    struct Case {
        int width;
        int height;
        const char* format;
    } cases[] = {{6, 16, "yuv444p"}, {10, 3, "yuv422p"}, {8, 3, "bgr0"}, {14, 3, "yuv444p"},
                 {1, 5, "yuv444p"},  {64, 48, "bgr0"}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + c.format + ".mkv";
        SCOPED_TRACE(name);
        // A flat colour keeps its value through the scaling, so every byte can be predicted. 0.2 s
        // at 25 fps gives the five pictures expected below.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0xFF0000:s=64x48:r=25:d=0.2 -vf scale=" + std::to_string(c.width) +
                           ":" + std::to_string(c.height) + ":flags=neighbor -c:v ffv1 -pix_fmt " + c.format + " " +
                           s_dir->Path(name).string()));
        IConvertSource* source = Open(name, kVornCodecVideo);
        ASSERT_NE(source, nullptr);
        // The limit lies above the five expected, so a surplus picture would be noticed.
        const std::vector<Picture> pictures = ReadPictures(source, 10);
        EXPECT_EQ(source->Release(), 0u);
        ASSERT_EQ(pictures.size(), 5u);
        const size_t luma = size_t(c.width) * c.height;
        // Odd sizes round up, so that the last column and row keep their colour: 1 x 5 has 5 luma
        // bytes and 3 in each chroma plane, 11 in all.
        const size_t chroma = size_t((c.width + 1) / 2) * ((c.height + 1) / 2);
        for (const Picture& picture : pictures) {
            ASSERT_EQ(picture.bytes.size(), luma + 2 * chroma);
            // Red: Y 81, V 240, U 90 in limited range.
            for (size_t i = 0; i < picture.bytes.size(); ++i) {
                // The planes follow each other without gaps as Y, V, U, so the index alone tells
                // which value is due. A write past a plane's end would show as a wrong value at
                // the start of the next.
                const int expected = i < luma ? 81 : i < luma + chroma ? 240 : 90;
                ASSERT_NEAR(picture.bytes[i], expected, 3) << "byte " << i;
            }
        }
    }
}

TEST_F(Codec, VideoSeekDeliversTheSamePictureAsReadingThrough) {
    std::vector<std::string> files = {"late-audio.mkv"};
    if (HasEncoder("libx264")) {
        // B-frames, decoded by several threads.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=320x240:r=25:d=3 -c:v libx264 -preset fast -g 12 -bf 2 " +
                           s_dir->Path("bframes.mp4").string()));
        files.push_back("bframes.mp4");
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        IConvertSource* source = Open(file, kVornCodecVideo);
        ASSERT_NE(source, nullptr);
        // The pictures read straight through are what the seeks are measured against. 3 s at 25
        // fps are 75, and the limit of 100 would reveal any extra.
        const std::vector<Picture> all = ReadPictures(source, 100);
        ASSERT_EQ(all.size(), 75u);
        // 1.52 s is picture 38, two after the key frame at 36; 1.53 s lies inside it.
        for (int64_t target : {int64_t{15200000}, int64_t{15300000}, int64_t{0}}) {
            SCOPED_TRACE(target);
            ASSERT_EQ(Describe(source->Seek(target)), "ok");
            // Two pictures, to show that decoding also goes on correctly after the one that was
            // sought.
            const std::vector<Picture> after = ReadPictures(source, 2);
            ASSERT_EQ(after.size(), 2u);
            // Delivery begins with the first picture that starts at or after the target. 1.53 s is
            // past the start of picture 38, so 39 comes first.
            const size_t index = target == 15200000 ? 38 : target == 0 ? 0 : 39;
            // After a seek, times count from the target: picture 39 starts at 15600000, so after
            // seeking to 15300000 it is given as 300000.
            EXPECT_EQ(after[0].start + target, all[index].start);
            EXPECT_TRUE(after[0].bytes == all[index].bytes);
            EXPECT_TRUE(after[1].bytes == all[index + 1].bytes);
        }
        EXPECT_EQ(source->Release(), 0u);
    }
}

// In this file the video starts at 0 and the audio half a second later. Two sources opened
// separately on it have to place their samples on one time line, or sound and picture would drift
// apart by that half second.
TEST_F(Codec, AudioAndVideoShareTheContainersStart) {
    IConvertSource* video = Open("late-audio.mkv", kVornCodecVideo);
    IConvertSource* audio = Open("late-audio.mkv", kVornCodecAudio);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    // Equal although the tracks last 3 s and 2 s, because both report the container's duration.
    EXPECT_EQ(video->GetDuration(), audio->GetDuration());
    const std::vector<Picture> pictures = ReadPictures(video, 1);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].start, 0);
    int64_t firstAudio = -1;
    // The values are not needed here, just the first start. The call leaves the source at its end,
    // from which the seek below has to bring it back.
    ReadPcm(audio, &firstAudio);
    EXPECT_NEAR(static_cast<double>(firstAudio) / kSecond, 0.5, 0.03);
    // After a seek into the audio both count from the same origin.
    ASSERT_EQ(Describe(audio->Seek(kSecond)), "ok");
    ReadPcm(audio, &firstAudio);
    // One second falls exactly on a frame at 48,000 Hz, so no gap remains. If the seek delivered
    // nothing, firstAudio would keep its value of about half a second and fail here.
    EXPECT_EQ(firstAudio, 0);
    EXPECT_EQ(video->Release(), 0u);
    EXPECT_EQ(audio->Release(), 0u);
}

TEST_F(Codec, StopEndsDeliveryUntilTheNextSeek) {
    IConvertSource* source = Open("mono.wav", kVornCodecAudio);
    ASSERT_NE(source, nullptr);
    // Taking one sample first makes Stop act in the middle of a running stream.
    IConvertSample* sample = source->GetNextSample();
    ASSERT_NE(sample, nullptr);
    sample->Release();
    source->Stop();
    EXPECT_EQ(source->GetNextSample(), nullptr);
    ASSERT_EQ(Describe(source->Seek(0)), "ok");
    // All 66,150 values of the 3 s tone must come again, so neither Stop nor the earlier read may
    // cost any.
    EXPECT_EQ(ReadPcm(source).size(), size_t{3 * 22050});
    EXPECT_EQ(source->Release(), 0u);
}

// A source that decodes ahead on a thread of its own gives the samples of a
// plain one, from the start and after seeks, and stops with it.
TEST_F(Codec, ReadAheadSourcesDeliverWhatPlainSourcesDeliver) {
    std::vector<std::pair<std::string, uint32_t>> cases = {
        {"late-audio.mkv", kVornCodecVideo}, {"surround.m4a", kVornCodecAudio}, {"stereo.mp3", kVornCodecAudio}};
    if (HasEncoder("libx264")) {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=320x240:r=25:d=3 -c:v libx264 -preset fast -g 12 -bf 2 " +
                           s_dir->Path("ahead.mp4").string()));
        cases.emplace_back("ahead.mp4", kVornCodecVideo);
    }
    for (const auto& [file, stream] : cases) {
        SCOPED_TRACE(file);
        IConvertSource* plain = Open(file, stream);
        IConvertSource* ahead = Open(file, stream | kVornCodecReadAhead);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(ahead, nullptr);
        EXPECT_EQ(ahead->GetDuration(), plain->GetDuration());
        EXPECT_EQ(ahead->IsUncompressed(), 1);
        // 112 bytes hold a VIDEOINFOHEADER2, the larger of the two formats. Both arrays start
        // zeroed so that memcmp finds equal bytes beyond the end of the shorter audio format.
        uint8_t plainFormat[112] = {0};
        uint8_t aheadFormat[112] = {0};
        EXPECT_EQ(Describe(plain->GetWaveFormat(plainFormat, sizeof plainFormat)), "ok");
        EXPECT_EQ(Describe(ahead->GetWaveFormat(aheadFormat, sizeof aheadFormat)), "ok");
        EXPECT_EQ(std::memcmp(plainFormat, aheadFormat, sizeof plainFormat), 0);
        // -1 stands for no seek at all, which compares the sources as freshly opened. The seek to
        // 0 comes last, after both have reached their end.
        for (int64_t target : {int64_t{-1}, int64_t{15300000}, int64_t{0}}) {
            SCOPED_TRACE(target);
            if (target >= 0) {
                ASSERT_EQ(Describe(plain->Seek(target)), "ok");
                ASSERT_EQ(Describe(ahead->Seek(target)), "ok");
            }
            // Both sources are read to the end before the next seek, so their decoders have seen
            // the same data when it comes. That is why the bytes of AAC and MP3 can be compared
            // here, while the short-run test below has to exempt them.
            const std::vector<Picture> expected = ReadPictures(plain, 100000);
            const std::vector<Picture> got = ReadPictures(ahead, 100000);
            // Keeps two empty or nearly empty streams from passing as equal.
            ASSERT_GT(expected.size(), 10u);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].start, expected[i].start) << i;
                ASSERT_EQ(got[i].end, expected[i].end) << i;
                ASSERT_TRUE(got[i].bytes == expected[i].bytes) << i;
            }
            EXPECT_EQ(ahead->GetNextSample(), nullptr);
        }
        ASSERT_EQ(Describe(ahead->Seek(0)), "ok");
        IConvertSample* first = ahead->GetNextSample();
        ASSERT_NE(first, nullptr);
        first->Release();
        // By now the thread may have decoded well past the first sample. None of that may come out
        // once Stop has been called.
        ahead->Stop();
        EXPECT_EQ(ahead->GetNextSample(), nullptr);
        EXPECT_EQ(plain->Release(), 0u);
        EXPECT_EQ(ahead->Release(), 0u);
    }
}

// Picture buffers go back to a pool when their samples are released; samples
// held beyond their source stay whole, and a recycled buffer never shows
// the picture it held before.
TEST_F(Codec, SamplesOutliveTheirSourceAndRecycledPicturesAreFresh) {
    IConvertSource* source = Open("late-audio.mkv", kVornCodecVideo);
    ASSERT_NE(source, nullptr);
    const std::vector<Picture> all = ReadPictures(source, 100);  // each sample released at once
    // The loops below compare 20 held samples with the entries 0 to 19 of this vector.
    ASSERT_GT(all.size(), 20u);
    ASSERT_EQ(Describe(source->Seek(0)), "ok");
    std::vector<IConvertSample*> held;
    // Nothing is released in this loop, so each picture needs a buffer of its own. One handed out
    // twice would spoil a picture held earlier.
    for (int i = 0; i < 20; ++i) {
        IConvertSample* sample = source->GetNextSample();
        ASSERT_NE(sample, nullptr);
        held.push_back(sample);
    }
    // The source is gone here in spite of 20 live samples, so a sample holds no reference to it.
    // Whatever a sample needs to give its data and return its buffer has to last until its own
    // release.
    EXPECT_EQ(source->Release(), 0u);
    for (size_t i = 0; i < held.size(); ++i) {
        uint8_t* data = nullptr;
        int32_t length = 0;
        ASSERT_EQ(Describe(held[i]->GetData(&data, &length)), "ok");
        ASSERT_EQ(static_cast<size_t>(length), all[i].bytes.size());
        EXPECT_TRUE(std::equal(data, data + length, all[i].bytes.begin())) << "picture " << i;
        EXPECT_EQ(held[i]->Release(), 0u);
    }
}

// Many short runs, as the media-file harness makes them: open (reading ahead
// or not), read, seek, read, stop or not, and release the source while
// samples it gave are held (deferred pictures still in the decoder's frames,
// the read-ahead thread busy). Every held sample keeps what a plain reading
// gives; a race or a release of the decoder's state under a sample shows
// here, or under the sanitizers.
TEST_F(Codec, ShortRunsReleasingTheSourceUnderHeldSamples) {
    // One stream to run through, with the option that selects it.
    struct Case {
        std::string file;
        uint32_t stream;
        // The AAC and MP3 decoders keep some state across the flush of a
        // seek: what they give just after it depends on how far they had
        // decoded, and a read-ahead source has decoded further.
        bool exactAfterSeek;
    };
    const std::string d = s_dir->Path("").string();
    std::vector<Case> cases = {{"late-audio.mkv", kVornCodecVideo, true},
                               {"stereo.flac", kVornCodecAudio, true},
                               {"surround.m4a", kVornCodecAudio, false},
                               {"stereo.mp3", kVornCodecAudio, false}};
    // Six pixels wide and not yuv420p, so its pictures go through the conversion.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=6x16:r=25:d=2 -c:v ffv1 -pix_fmt yuv444p " + d + "narrow.mkv"));
    cases.push_back({"narrow.mkv", kVornCodecVideo, true});
    if (HasEncoder("libx264")) {
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=96x64:r=25:d=2 -c:v libx264 -preset fast -g 8 -bf 2 " + d +
                           "short.mp4"));
        cases.push_back({"short.mp4", kVornCodecVideo, true});
    }
    // 0.4 s is exactly the start of picture 10 at 25 fps, and every stream here has at least 12
    // samples both before and after it.
    constexpr int64_t kTarget = 4000000;
    constexpr size_t kRead = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IConvertSource* plain = Open(c.file, c.stream);
        ASSERT_NE(plain, nullptr);
        // Both readings from the plain source stay unchanged through all 24 runs, so the held
        // entries may point into them.
        const std::vector<Picture> first = ReadPictures(plain, kRead);
        ASSERT_EQ(Describe(plain->Seek(kTarget)), "ok");
        const std::vector<Picture> afterSeek = ReadPictures(plain, kRead);
        EXPECT_EQ(plain->Release(), 0u);
        ASSERT_EQ(first.size(), kRead);
        ASSERT_EQ(afterSeek.size(), kRead);

        for (int run = 0; run < 24; ++run) {
            SCOPED_TRACE(run);
            // Two runs in three read ahead; runs 0, 3, 6 and so on use a plain source.
            IConvertSource* source = Open(c.file, c.stream | (run % 3 ? uint32_t{kVornCodecReadAhead} : 0u));
            ASSERT_NE(source, nullptr);
            // Held: a few from the start, a few after the seek; the rest released at once.
            struct Held {
                // Each entry owns one reference to its sample, given back in the last loop of the
                // run.
                IConvertSample* sample;
                const Picture* expected;
                bool exact;
            };
            std::vector<Held> held;
            // The two counts vary apart from each other: run 7 holds 7 samples from the start and
            // 35 % 12 = 11 after the seek. Runs 0 and 12 hold none, so they seek and release
            // without a single read.
            const size_t holdFirst = static_cast<size_t>(run) % kRead;
            const size_t holdAfter = static_cast<size_t>(run * 5) % kRead;
            for (size_t i = 0; i < holdFirst; ++i) {
                IConvertSample* sample = source->GetNextSample();
                ASSERT_NE(sample, nullptr);
                // Exact for every codec, because both sources begin with a fresh decoder.
                held.push_back({sample, &first[i], true});
            }
            ASSERT_EQ(Describe(source->Seek(kTarget)), "ok");
            for (size_t i = 0; i < holdAfter; ++i) {
                IConvertSample* sample = source->GetNextSample();
                ASSERT_NE(sample, nullptr);
                held.push_back({sample, &afterSeek[i], c.exactAfterSeek});
            }
            // Runs 1, 5, 9 and so on stop first. The others release the source without a Stop,
            // which has to end a busy read-ahead thread by itself.
            if (run % 4 == 1) {
                source->Stop();
                EXPECT_EQ(source->GetNextSample(), nullptr);
            }
            // From here on the held samples are all that is left of the source, and the loop below
            // still reads them.
            EXPECT_EQ(source->Release(), 0u);
            for (size_t i = 0; i < held.size(); ++i) {
                int64_t start = 0;
                int64_t end = 0;
                EXPECT_EQ(Describe(held[i].sample->GetTime(&start, &end)), "ok");
                EXPECT_EQ(start, held[i].expected->start) << "held " << i;
                EXPECT_EQ(end, held[i].expected->end) << "held " << i;
                uint8_t* data = nullptr;
                int32_t length = 0;
                ASSERT_EQ(Describe(held[i].sample->GetData(&data, &length)), "ok");
                ASSERT_EQ(static_cast<size_t>(length), held[i].expected->bytes.size()) << "held " << i;
                // Times and length are checked for every codec. The bytes are left out only for
                // AAC and MP3 samples taken after the seek.
                if (held[i].exact) {
                    EXPECT_TRUE(std::equal(data, data + length, held[i].expected->bytes.begin())) << "held " << i;
                }
                EXPECT_EQ(held[i].sample->Release(), 0u);
            }
        }
    }
}

// The number at the start of a message is the error code: here 14 goes with a file that cannot be
// opened, and 1 with a request that a readable file cannot meet.
TEST_F(Codec, UnreadableFilesGiveClearErrors) {
    const std::string d = s_dir->Path("").string();
    WriteBytes(s_dir->Path("garbage.mp4"), std::vector<uint8_t>(4000, 0x5A));
    std::string error;
    EXPECT_EQ(Open("missing.wav", kVornCodecAudio, &error), nullptr);
    EXPECT_EQ(error, "14 CVornCodecSource::Open: cannot open '" + d + "missing.wav': No such file or directory");
    EXPECT_EQ(Open("mono.wav", kVornCodecVideo, &error), nullptr);
    EXPECT_EQ(error, "1 CVornCodecSource::Open: no video stream in '" + d + "mono.wav'");
    EXPECT_EQ(Open("garbage.mp4", kVornCodecAudio, &error), nullptr);
    // Only the first part is compared; the reason that follows it is left open and printed if the
    // check fails.
    EXPECT_NE(error.find("14 CVornCodecSource::Open: cannot open '" + d + "garbage.mp4'"), std::string::npos) << error;
}

// A header that declares a block of about 2 GB (found by the media-file
// fuzz harness): the open ends without that much memory ever being taken.
TEST_F(Codec, DeclaredHugeBlocksAreNotAllocated) {
    const std::vector<uint8_t> wav = {
        0x52, 0x49, 0x46, 0x46, 0x86, 0x06, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74,
        0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x40, 0x1f, 0x3b, 0x00, 0x80, 0xc2, 0x00, 0x08,
        0x02, 0x00, 0x10, 0x00, 0x4c, 0x49, 0x53, 0x54, 0x1a, 0x00, 0x00, 0xfb, 0x49, 0x4e, 0x46, 0x4f, 0x49,
        0x53, 0x46, 0x54, 0x0e, 0x00, 0x61, 0x75, 0x74, 0x6f, 0x00, 0x00, 0x4c, 0x61, 0x76, 0x66, 0x35, 0x39,
        0x2e, 0xce, 0xc8, 0xd1, 0xd4, 0x30, 0x30, 0x00, 0x64, 0x61, 0x74, 0x61, 0x40, 0x06, 0x80, 0x00, 0xfd};
    WriteBytes(s_dir->Path("huge-info.wav"), wav);
    // ru_maxrss is the highest resident size so far, in kB on Linux. It does not fall when memory
    // is freed, so even a block held briefly between the two readings would show.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string error;
    // Opening may work or fail; either is accepted. If it works, the stream is read to its end, so
    // that decoding counts towards the peak too.
    if (IConvertSource* source = Open("huge-info.wav", kVornCodecAudio, &error)) {
        ReadPcm(source);
        source->Release();
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The limit is 256 MB, far above what a small file needs and far below the 2 GB its header
    // declares.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "kB more at the peak; " << error;
}

// Covers damage met at two moments. In the first file the format cannot be found and the open
// fails; in the second the open works, good samples come, and the failure arrives later as a
// sample of its own.
TEST_F(Codec, UndecodableStreamsEndWithAFailureSample) {
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=3 -c:a aac " + s_dir->Path("tone.aac").string()));
    DamageAdts(s_dir->Path("tone.aac"), s_dir->Path("unknown.aac"), 0);
    DamageAdts(s_dir->Path("tone.aac"), s_dir->Path("damaged.aac"), 20);
    std::string error;
    EXPECT_EQ(Open("unknown.aac", kVornCodecAudio, &error), nullptr);
    EXPECT_EQ(error, "14 CVornCodecSource::Open: cannot decode the audio stream of '" + s_dir->Path("").string() +
                         "unknown.aac': format unknown");

    IConvertSource* source = Open("damaged.aac", kVornCodecAudio);
    ASSERT_NE(source, nullptr);
    int good = 0;
    std::string failure;
    while (IConvertSample* sample = source->GetNextSample()) {
        int64_t start = 0;
        int64_t end = 0;
        // A failure is not a null sample but one whose GetTime and GetData both return an error.
        // Both are called before either result is judged, so the pair can be checked for
        // agreement.
        IZulError* timeError = sample->GetTime(&start, &end);
        uint8_t* data = nullptr;
        int32_t length = 0;
        IZulError* dataError = sample->GetData(&data, &length);
        if (timeError) {
            failure = Describe(timeError);
            // The first 28 characters are the code and the method name, which shows that GetData
            // reports under its own name and not under that of GetTime.
            EXPECT_EQ(Describe(dataError).substr(0, 28), "14 CVornCodecSample::GetData");
        } else {
            EXPECT_EQ(dataError, nullptr);
            ++good;
        }
        sample->Release();
    }
    // What was decoded before the damage has to be delivered and not dropped because of the
    // failure that follows.
    EXPECT_GE(good, 15);
    EXPECT_EQ(failure, "14 CVornCodecSample::GetTime: too many errors decoding the audio stream of '" +
                           s_dir->Path("").string() + "damaged.aac': Invalid data found when processing input");
    // The failure sample is the last one: after it the stream stays at its end.
    EXPECT_EQ(source->GetNextSample(), nullptr);
    EXPECT_EQ(source->Release(), 0u);
}

// Truncated and damaged files: whatever is delivered is well formed, and
// the stream ends.
TEST_F(Codec, TruncatedAndCorruptFilesEndCleanly) {
    struct Case {
        const char* from;
        const char* to;
        uint32_t option;
        bool truncate;
    } cases[] = {{"late-audio.mkv", "cut.mkv", kVornCodecVideo, true},
                 {"stereo.mp3", "cut.mp3", kVornCodecAudio, true},
                 {"late-audio.mkv", "noise.mkv", kVornCodecVideo, false},
                 {"stereo.mp3", "noise.mp3", kVornCodecAudio, false},
                 {"surround.m4a", "noise.m4a", kVornCodecAudio, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::vector<uint8_t> bytes = ReadBytes(s_dir->Path(c.from));
        if (c.truncate) {
            bytes.resize(bytes.size() / 2);
        } else {
            // A fixed start value gives the same damage in every run, so a failure can be
            // repeated. The multiplication wraps at 32 bits, which is well defined for unsigned
            // values.
            uint32_t state = 7;
            // The first quarter stays whole, so the start of the file can still be recognised.
            // After it every 97th byte is replaced: in a file of 1000 bytes those at 250, 347, 444
            // and so on.
            for (size_t i = bytes.size() / 4; i < bytes.size(); i += 97) {
                state = state * 1664525u + 1013904223u;
                // Takes the top byte, since the low bits of such a generator repeat after short
                // periods.
                bytes[i] = static_cast<uint8_t>(state >> 24);
            }
        }
        WriteBytes(s_dir->Path(c.to), bytes);
        std::string error;
        IConvertSource* source = Open(c.to, c.option, &error);
        // A damaged file may be refused outright, provided that the error comes from the source's
        // Open.
        if (!source) {
            EXPECT_NE(error.find("CVornCodecSource::Open"), std::string::npos) << error;
            continue;
        }
        int samples = 0;
        while (IConvertSample* sample = source->GetNextSample()) {
            int64_t start = 0;
            int64_t end = 0;
            IZulError* failure = sample->GetTime(&start, &end);
            // A sample is either a failure with the external error code or has a start no later
            // than its end; nothing in between is accepted.
            if (failure) {
                EXPECT_EQ(failure->GetCode(), ErrExternalFailure);
                failure->Release();
            } else {
                EXPECT_LE(start, end);
            }
            sample->Release();
            // Turns a stream that does not end into a failed test instead of a hang. The sample
            // has been released by then, so leaving here loses none.
            ASSERT_LT(++samples, 100000);
        }
        // A source that opened must deliver something, be it a lone failure sample; an empty
        // stream without a word of the damage does not pass.
        EXPECT_GT(samples, 0);
        EXPECT_EQ(source->Release(), 0u);
    }
}

}  // namespace
}  // namespace VornTest
