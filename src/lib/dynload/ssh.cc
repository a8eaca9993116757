// The libssh entry points of the serial console, forwarded to libssh.so.4 opened on first use
// (libssh and its Kerberos and crypto dependencies would otherwise load at every start). When the
// library is missing, ssh_new returns null, which the caller reports.
#include <libssh/libssh.h>

#include "lib/dynload/dynload.h"

namespace {

constexpr const char kLibssh[] = "libssh.so.4";

#define TQ_SSH_FN(name) TQ_DYNLOAD_REAL(kLibssh, name)

}  // namespace

extern "C" {

int ssh_channel_close(ssh_channel channel) {
  TQ_SSH_FN(ssh_channel_close);
  return real ? real(channel) : SSH_ERROR;
}

void ssh_channel_free(ssh_channel channel) {
  TQ_SSH_FN(ssh_channel_free);
  if (real) real(channel);
}

int ssh_channel_is_closed(ssh_channel channel) {
  TQ_SSH_FN(ssh_channel_is_closed);
  return real ? real(channel) : SSH_ERROR;
}

int ssh_channel_is_eof(ssh_channel channel) {
  TQ_SSH_FN(ssh_channel_is_eof);
  return real ? real(channel) : SSH_ERROR;
}

ssh_channel ssh_channel_new(ssh_session session) {
  TQ_SSH_FN(ssh_channel_new);
  return real ? real(session) : nullptr;
}

int ssh_channel_open_session(ssh_channel channel) {
  TQ_SSH_FN(ssh_channel_open_session);
  return real ? real(channel) : SSH_ERROR;
}

int ssh_channel_read_nonblocking(ssh_channel channel, void *dest, uint32_t count, int is_stderr) {
  TQ_SSH_FN(ssh_channel_read_nonblocking);
  return real ? real(channel, dest, count, is_stderr) : SSH_ERROR;
}

int ssh_channel_write(ssh_channel channel, const void *data, uint32_t len) {
  TQ_SSH_FN(ssh_channel_write);
  return real ? real(channel, data, len) : SSH_ERROR;
}

int ssh_connect(ssh_session session) {
  TQ_SSH_FN(ssh_connect);
  return real ? real(session) : SSH_ERROR;
}

void ssh_disconnect(ssh_session session) {
  TQ_SSH_FN(ssh_disconnect);
  if (real) real(session);
}

void ssh_free(ssh_session session) {
  TQ_SSH_FN(ssh_free);
  if (real) real(session);
}

const char * ssh_get_error(void *error) {
  TQ_SSH_FN(ssh_get_error);
  return real ? real(error) : "libssh is not available";
}

socket_t ssh_get_fd(ssh_session session) {
  TQ_SSH_FN(ssh_get_fd);
  return real ? real(session) : -1;
}

int ssh_get_server_publickey(ssh_session session, ssh_key *key) {
  TQ_SSH_FN(ssh_get_server_publickey);
  return real ? real(session, key) : SSH_ERROR;
}

void ssh_key_free(ssh_key key) {
  TQ_SSH_FN(ssh_key_free);
  if (real) real(key);
}

enum ssh_keytypes_e ssh_key_type_from_name(const char *name) {
  TQ_SSH_FN(ssh_key_type_from_name);
  return real ? real(name) : SSH_KEYTYPE_UNKNOWN;
}

ssh_session ssh_new(void) {
  TQ_SSH_FN(ssh_new);
  return real ? real() : nullptr;
}

int ssh_options_set(ssh_session session, enum ssh_options_e type, const void *value) {
  TQ_SSH_FN(ssh_options_set);
  return real ? real(session, type, value) : SSH_ERROR;
}

int ssh_pki_copy_cert_to_privkey(const ssh_key cert_key, ssh_key privkey) {
  TQ_SSH_FN(ssh_pki_copy_cert_to_privkey);
  return real ? real(cert_key, privkey) : SSH_ERROR;
}

int ssh_pki_export_privkey_to_pubkey(const ssh_key privkey, ssh_key *pkey) {
  TQ_SSH_FN(ssh_pki_export_privkey_to_pubkey);
  return real ? real(privkey, pkey) : SSH_ERROR;
}

int ssh_pki_export_pubkey_base64(const ssh_key key, char **b64_key) {
  TQ_SSH_FN(ssh_pki_export_pubkey_base64);
  return real ? real(key, b64_key) : SSH_ERROR;
}

int ssh_pki_import_cert_base64(const char *b64_cert, enum ssh_keytypes_e type, ssh_key *pkey) {
  TQ_SSH_FN(ssh_pki_import_cert_base64);
  return real ? real(b64_cert, type, pkey) : SSH_ERROR;
}

int ssh_pki_import_privkey_base64(const char *b64_key, const char *passphrase, ssh_auth_callback auth_fn, void *auth_data, ssh_key *pkey) {
  TQ_SSH_FN(ssh_pki_import_privkey_base64);
  return real ? real(b64_key, passphrase, auth_fn, auth_data, pkey) : SSH_ERROR;
}

void ssh_string_free_char(char *s) {
  TQ_SSH_FN(ssh_string_free_char);
  if (real) real(s);
}

int ssh_userauth_publickey(ssh_session session, const char *username, const ssh_key privkey) {
  TQ_SSH_FN(ssh_userauth_publickey);
  return real ? real(session, username, privkey) : SSH_ERROR;
}

}  // extern "C"
