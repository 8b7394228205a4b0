/* Checks shared by the plain-C test hosts: counted checks, returned texts and
   the error slot. Each host includes it once and ends with check_summary(). */
#ifndef ZELKAR_HOST_CHECK_H
#define ZELKAR_HOST_CHECK_H

#include <stdio.h>
#include <string.h>

#include "zelkar_barcode.h"

static int failures = 0;
static int checks = 0;

#define CHECK(cond)                                                                  \
    do {                                                                             \
        ++checks;                                                                    \
        if (!(cond)) {                                                               \
            ++failures;                                                              \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
        }                                                                            \
    } while (0)

/* A check that also names what it was about. */
#define CHECK_WHAT(cond, what)                                                                      \
    do {                                                                                            \
        ++checks;                                                                                   \
        if (!(cond)) {                                                                              \
            ++failures;                                                                             \
            fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, #cond, what); \
        }                                                                                           \
    } while (0)

/* Compares a returned text with the expected one and frees it. */
static inline int text_is(char* text, const char* expected) {
    int same = text != NULL && strcmp(text, expected) == 0;
    if (!same) fprintf(stderr, "  got \"%s\", expected \"%s\"\n", text ? text : "(null)", expected);
    Zelkar_FreeHGlobal(text);
    return same;
}

/* The slot holds an error text that begins with prefix, names the export and
   carries the trace after a ':'; frees it and clears the slot. */
static inline int failed_with(char** error, const char* prefix, const char* export_name) {
    int ok = *error != NULL && strncmp(*error, prefix, strlen(prefix)) == 0 && strstr(*error, export_name) != NULL &&
             strchr(*error, ':') != NULL;
    if (!ok) fprintf(stderr, "  error text \"%s\"\n", *error ? *error : "(null)");
    Zelkar_FreeHGlobal(*error);
    *error = NULL;
    return ok;
}

/* The same for an error text that contains part anywhere. */
static inline int failed_containing(char** error, const char* part, const char* export_name) {
    int ok = *error != NULL && strstr(*error, part) != NULL && strstr(*error, export_name) != NULL &&
             strchr(*error, ':') != NULL;
    if (!ok) fprintf(stderr, "  error text \"%s\"\n", *error ? *error : "(null)");
    Zelkar_FreeHGlobal(*error);
    *error = NULL;
    return ok;
}

/* Prints the counts; the exit status of the host. */
static inline int check_summary(void) {
    printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}

#endif /* ZELKAR_HOST_CHECK_H */
