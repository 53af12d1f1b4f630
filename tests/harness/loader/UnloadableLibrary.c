/* A library that nothing keeps loaded: closed, it leaves the process, as a device's plugin
 * does when alsa-lib closes the device. Written in C so that no unique symbol of the C++
 * runtime pins it. */
__attribute__((visibility("default"))) int rodadev_unloadable_answer(void) { return 42; }
