// A libFuzzer target: FUZZ_ENTRY names the entry it runs, FUZZ_HEADER the header declaring it.
#include FUZZ_HEADER

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::FUZZ_ENTRY(QByteArrayView(data, qsizetype(size))))
        std::abort(); // a property that must hold for any input did not
    return 0;
}
