#include "devices/UBibliotecaDinamica.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UBibliotecaDinamica {

// Empty when the entry belongs to this user or to root and no one else may write to it.
QString VerificarDono(const QByteArray &caminho, bool pasta)
{
    struct stat st;
    if (::stat(caminho.constData(), &st) != 0) {
        return QStringLiteral("não foi possível examinar %1.").arg(QFile::decodeName(caminho));
    }
    const QString nome = QFile::decodeName(caminho);
    if (pasta ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        return pasta ? QStringLiteral("%1 não é uma pasta.").arg(nome)
                     : QStringLiteral("%1 não é um arquivo comum.").arg(nome);
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        return QStringLiteral("%1 pertence a outro usuário.").arg(nome);
    }
    // A shared folder with the sticky bit (such as /tmp) lets others add entries but never
    // rename or remove ours, so it cannot be used to swap the library.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(pasta && (st.st_mode & S_ISVTX))) {
        return QStringLiteral("%1 pode ser alterado por outros usuários.").arg(nome);
    }
    return QString();
}

} // namespace UBibliotecaDinamica

TBibliotecaDinamica::~TBibliotecaDinamica()
{
    Liberar();
}

QString TBibliotecaDinamica::VerificarCaminho(const QString &caminho, QString *resolvido)
{
    using namespace UBibliotecaDinamica;
    if (caminho.trimmed().isEmpty()) {
        return QStringLiteral("O caminho da biblioteca não foi informado.");
    }
    if (!QDir::isAbsolutePath(caminho)) {
        return QStringLiteral("O caminho da biblioteca deve ser absoluto: %1").arg(caminho);
    }
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(caminho).constData(), real)) {
        return QStringLiteral("Biblioteca não encontrada: %1").arg(caminho);
    }
    QByteArray atual(real);
    QString erro = VerificarDono(atual, false);
    if (!erro.isEmpty()) {
        return QStringLiteral("Biblioteca recusada: ") + erro;
    }
    // Every folder up to the root: a folder others may write to lets them swap the file.
    while (true) {
        const qsizetype barra = atual.lastIndexOf('/');
        atual = barra <= 0 ? QByteArray("/") : atual.left(barra);
        erro = VerificarDono(atual, true);
        if (!erro.isEmpty()) {
            return QStringLiteral("Biblioteca recusada: ") + erro;
        }
        if (atual == "/") {
            break;
        }
    }
    if (resolvido) {
        *resolvido = QFile::decodeName(QByteArray(real));
    }
    return QString();
}

bool TBibliotecaDinamica::Carregar(const QString &caminho)
{
    Liberar();
    QString resolvido;
    m_erro = VerificarCaminho(caminho, &resolvido);
    if (!m_erro.isEmpty()) {
        return false;
    }
    // A path with a slash is opened as it is: no search of any folder list.
    m_handle = ::dlopen(QFile::encodeName(resolvido).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *e = ::dlerror();
        m_erro = QStringLiteral("Não foi possível carregar a biblioteca %1: %2")
                     .arg(resolvido, e ? QString::fromLocal8Bit(e) : QString());
        return false;
    }
    return true;
}

void TBibliotecaDinamica::Liberar()
{
    if (m_handle) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

void *TBibliotecaDinamica::Simbolo(const char *nome) const
{
    return m_handle ? ::dlsym(m_handle, nome) : nullptr;
}
