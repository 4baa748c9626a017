/*
 * Translates an open's errno by a plain switch; even 0 falls to XML_OPEN_FAILED, never XML_OK.
 */
#include <cerrno>

#include "foundation/xml/xml_result.h"

XML_RESULT XmlResultFromErrno(int error) {
    switch (error) {
    case ENOENT: return XML_FILE_NOT_FOUND;
    case EACCES: return XML_ACCESS_DENIED;
    case EEXIST: return XML_FILE_EXISTS;
    case EMFILE: return XML_TOO_MANY_FILES;
    default: return XML_OPEN_FAILED;
    }
}
