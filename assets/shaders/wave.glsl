// Waves for moving patterns, cheaper than the library's sine.
// sin(x) to within 0.001, in a handful of multiplies: two parabolas over each half turn. The
// library's sine reduces its argument with far more care, which a moving pattern never needs.
float wave(float x) {
    float p = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;  // -1..1 over a turn, 0 at x = 0
    float y = 4.0 * p * (1.0 - abs(p));
    return y + 0.225 * y * (abs(y) - 1.0);
}
