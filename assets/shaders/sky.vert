// The sky behind everything: one triangle that covers the viewport, no buffers needed.
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vHeight = p.y;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
