// Built as a shared library whose soname is libavcodec's, with none of its calls: what a
// process finds when it asks for libavcodec and gets something else.
extern "C" int radiotolk_impostor_avcodec() {
    return 1;
}
