// Writes the reminder sound "Remind.wav": two short rising tones, 16-bit mono PCM. The build makes
// the file from this program so that no binary sound file is kept in the sources.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;

void appendTone(std::vector<int16_t>& samples, double frequency, double seconds)
{
    const int count = int(seconds * SampleRate);
    const int fade = SampleRate / 100; // 10 ms in and out, so the tone starts and ends without a click
    for (int i = 0; i < count; ++i) {
        double gain = 0.5;
        if (i < fade)
            gain *= double(i) / fade;
        else if (count - i < fade)
            gain *= double(count - i) / fade;
        samples.push_back(int16_t(std::lround(gain * 32767.0 * std::sin(2.0 * Pi * frequency * i / SampleRate))));
    }
}

void appendSilence(std::vector<int16_t>& samples, double seconds)
{
    samples.insert(samples.end(), size_t(seconds * SampleRate), int16_t(0));
}

void put32(std::FILE* f, uint32_t v)
{
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put16(std::FILE* f, uint16_t v)
{
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.wav\n", argv[0]);
        return 2;
    }
    std::vector<int16_t> samples;
    appendTone(samples, 880.0, 0.15);
    appendSilence(samples, 0.07);
    appendTone(samples, 1174.66, 0.22);

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);              // size of the format chunk
    put16(f, 1);               // PCM
    put16(f, 1);               // mono
    put32(f, SampleRate);
    put32(f, SampleRate * 2);  // bytes per second
    put16(f, 2);               // bytes per sample frame
    put16(f, 16);              // bits per sample
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (int16_t s : samples)
        put16(f, uint16_t(s));
    const bool ok = std::fclose(f) == 0;
    return ok ? 0 : 1;
}
