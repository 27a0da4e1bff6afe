// The curved world, from the scene's global shader values. Beyond _FlatThreshold of distance
// along z from _Origin, a point sinks by
//     _CurvatureStrength * (|z - origin.z| - _FlatThreshold)^2
// so the course ahead rolls away over a horizon while the stretch around the origin stays flat.
// Only the distance along the course counts: the racing band keeps its width and level from
// side to side, and the origin follows whatever object the scene put the curver on.
uniform float _CurvatureStrength;
uniform vec4 _Origin;
uniform float _FlatThreshold;
vec3 bend(vec3 w) {
    float over = max(0.0, abs(w.z - _Origin.z) - _FlatThreshold);
    w.y -= _CurvatureStrength * over * over;
    return w;
}
