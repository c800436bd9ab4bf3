#pragma once
// Throw-away certificates for the tests, made once per test program with the openssl command:
// a test CA, a server certificate it signs for 127.0.0.1 and localhost, and a second CA that
// signed nothing the server holds. Test material only, valid for two days.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <fstream>
#include <string>

namespace kvtest {

struct TTestCertificates {
    std::string CaCertificate;
    std::string OtherCaCertificate;
    std::string ServerCertificate;
    std::string ServerKey;
};

inline void RunOpenssl(const QString& folder, const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start("openssl", arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        FAIL() << "openssl " << arguments.join(' ').toStdString() << ": " << openssl.readAllStandardError().toStdString();
}

inline const TTestCertificates& TestCertificates()
{
    static QTemporaryDir folder;
    static const TTestCertificates made = [] {
        const QString at = folder.path();
        const QStringList key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        RunOpenssl(at, QStringList{"req", "-x509"} + key + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-subj",
                                                                         "/CN=kv test CA", "-days", "2"});
        RunOpenssl(at, QStringList{"req", "-x509"} + key + QStringList{"-keyout", "other-ca.key", "-out", "other-ca.crt",
                                                                         "-subj", "/CN=kv other test CA", "-days", "2"});
        RunOpenssl(at, QStringList{"req"} + key + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                                                                "/CN=localhost"});
        std::ofstream(at.toStdString() + "/server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
        RunOpenssl(at, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                        "-out", "server.crt", "-days", "2", "-extfile", "server.ext"});
        const std::string path = at.toStdString() + "/";
        return TTestCertificates{path + "ca.crt", path + "other-ca.crt", path + "server.crt", path + "server.key"};
    }();
    return made;
}

} // namespace kvtest
