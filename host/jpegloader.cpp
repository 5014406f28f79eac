// JPEG decoding on libjpeg, reading the caller's stream through a 4096-byte buffer. Fatal
// errors leave through longjmp, so the decoding function holds no C++ object with a
// destructor: everything it makes lives in a plain record.
#include "base/debuglog.h"
#include "base/numbertext.h"
#include "host/image.h"
#include "host/imageloader.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr size_t SOURCE_BUFFER_SIZE = 4096;  // bytes read from the stream at a time

struct JpegErrorHandler {
    jpeg_error_mgr manager;  // first, so the library's pointer is ours too
    jmp_buf jump;
};

struct JpegStreamSource {
    jpeg_source_mgr manager;  // first, so the library's pointer is ours too
    std::istream* stream;
    JOCTET buffer[SOURCE_BUFFER_SIZE];
};

struct JpegDecoding {
    jpeg_decompress_struct info;
    JpegErrorHandler error;
    JpegStreamSource source;
    unsigned char* pixels;  // new[]; handed to the image on success
    int width;
    int height;
    int format;
};

void logMessage(const char* text, bool fatal) {
    if (fatal)
        debugOutputError(text);
    else
        debugOutput(text);
}

void jpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    logMessage(message, true);
    longjmp(reinterpret_cast<JpegErrorHandler*>(info->err)->jump, 1);
}

void jpegOutputMessage(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    logMessage(message, false);
}

JpegStreamSource* sourceOf(j_decompress_ptr info) {
    return reinterpret_cast<JpegStreamSource*>(info->src);
}

void initSource(j_decompress_ptr info) {
    try {
        std::istream* stream = sourceOf(info)->stream;
        stream->clear();
        stream->seekg(0);
    } catch (...) {
    }
}

// At the end of the stream an end-of-image marker is made up, as libjpeg's own file source
// does: decoding then finishes with what it has instead of waiting for data for ever.
boolean fillInputBuffer(j_decompress_ptr info) {
    JpegStreamSource* source = sourceOf(info);
    size_t count = 0;
    try {
        source->stream->read(reinterpret_cast<char*>(source->buffer), SOURCE_BUFFER_SIZE);
        count = size_t(source->stream->gcount());
    } catch (...) {
    }
    if (count == 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        count = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    JpegStreamSource* source = sourceOf(info);
    if (size_t(count) <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
        return;
    }
    try {
        std::streamoff beyond = std::streamoff(count) - std::streamoff(source->manager.bytes_in_buffer);
        source->stream->seekg(beyond, std::ios::cur);
    } catch (...) {
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

bool decodeJpeg(JpegDecoding& d, bool flip) {
    d.info.err = jpeg_std_error(&d.error.manager);
    d.error.manager.error_exit = jpegErrorExit;
    d.error.manager.output_message = jpegOutputMessage;
    if (setjmp(d.error.jump)) return false;

    jpeg_create_decompress(&d.info);
    d.source.manager.init_source = initSource;
    d.source.manager.fill_input_buffer = fillInputBuffer;
    d.source.manager.skip_input_data = skipInputData;
    d.source.manager.resync_to_restart = jpeg_resync_to_restart;
    d.source.manager.term_source = termSource;
    d.source.manager.next_input_byte = nullptr;
    d.source.manager.bytes_in_buffer = 0;
    d.info.src = &d.source.manager;

    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    if (imageByteCount(IMAGE_FORMAT_RGB, d.info.image_width, d.info.image_height) == 0) {
        debugOutput("Image too large to decode: " + intToString(int(d.info.image_width)) + " x " +
                    intToString(int(d.info.image_height)));
        return false;
    }
    if (!jpeg_start_decompress(&d.info)) return false;

    int components = d.info.output_components;
    if (components == 1)
        d.format = IMAGE_FORMAT_GREY;
    else if (components == 3)
        d.format = IMAGE_FORMAT_RGB;
    else
        return false;
    d.width = int(d.info.output_width);
    d.height = int(d.info.output_height);
    size_t rowBytes = size_t(d.width) * size_t(components);
    size_t bytes = imageByteCount(d.format, d.width, d.height);
    if (bytes == 0) return false;
    d.pixels = new (std::nothrow) unsigned char[bytes]();
    if (!d.pixels) return false;

    while (d.info.output_scanline < d.info.output_height) {
        JDIMENSION line = d.info.output_scanline;
        JSAMPROW row = d.pixels + size_t(flip ? d.info.output_height - 1 - line : line) * rowBytes;
        if (jpeg_read_scanlines(&d.info, &row, 1) == 0) break;
    }
    if (d.info.output_scanline < d.info.output_height)
        jpeg_abort_decompress(&d.info);  // keep the rows read so far
    else
        jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

std::unique_ptr<IImage> loadJpegImage(std::istream& stream, bool flip) {
    auto d = std::make_unique<JpegDecoding>();  // value-initialised: every field zero
    d->source.stream = &stream;
    bool decoded = decodeJpeg(*d, flip);
    jpeg_destroy_decompress(&d->info);
    std::unique_ptr<unsigned char[]> pixels(d->pixels);
    if (!decoded) return nullptr;
    return std::make_unique<Image>(d->format, d->width, d->height, std::move(pixels));
}
