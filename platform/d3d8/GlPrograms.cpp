// Compiling and linking GLSL programs, shared by every program the device builds.
#include "platform/d3d8/GlInternal.h"

namespace platform::d3d8 {
namespace {

// Returns a shader name the caller must delete, or 0 on failure, a name GL never gives a real
// shader.
GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log is cut to 1023 characters plus the terminator.
    char text[1024] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    glLog("shader compile failed: %s\n%s", text, source);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint LinkProgram(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  // Both halves are compiled before this test, so one call logs the errors of both; whichever
  // succeeded is deleted here.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it: GL frees it along with the program, leaving the
  // caller one name to own.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    glLog("program link failed: %s", text);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace platform::d3d8
