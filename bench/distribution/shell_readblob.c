/* readblob(path): a file's whole bytes as a blob, for the sqlcipher shell
 * (loaded with .load). The shell's own readfile() of this engine version
 * cuts the blob short for files of a few hundred kilobytes and more, so the
 * build benchmark's shell side reads its pictures with this instead. */

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <stdio.h>

static void readblob(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const char *path = (const char *)sqlite3_value_text(argv[0]);
    FILE *in = path ? fopen(path, "rb") : NULL;
    long size = -1;
    void *bytes = NULL;
    (void)argc;
    if (in && fseek(in, 0, SEEK_END) == 0)
        size = ftell(in);
    if (size >= 0 && fseek(in, 0, SEEK_SET) == 0)
        bytes = sqlite3_malloc64(size > 0 ? (sqlite3_uint64)size : 1);
    if (!bytes || fread(bytes, 1, (size_t)size, in) != (size_t)size) {
        sqlite3_free(bytes);
        if (in)
            fclose(in);
        sqlite3_result_error(context, "readblob: the file could not be read", -1);
        return;
    }
    fclose(in);
    sqlite3_result_blob64(context, bytes, (sqlite3_uint64)size, sqlite3_free);
}

int sqlite3_extension_init(sqlite3 *db, char **error, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    (void)error;
    return sqlite3_create_function(db, "readblob", 1, SQLITE_UTF8, NULL, readblob, NULL, NULL);
}
