// A library in the package folder that is no module: NOCTRLC.so exports no GetController.
extern "C" __attribute__((visibility("default"))) int NotAController()
{
    return 0;
}
