// A device library loaded at run time by the absolute path its setting names, never through
// the library search path, the working folder or LD_LIBRARY_PATH, and only when nobody else
// could have replaced it: the file and every folder above it must belong to this user or to
// root and be writable by nobody else.
#pragma once

#include <QString>

class TBibliotecaDinamica
{
public:
    TBibliotecaDinamica() = default;
    ~TBibliotecaDinamica();
    TBibliotecaDinamica(const TBibliotecaDinamica &) = delete;
    TBibliotecaDinamica &operator=(const TBibliotecaDinamica &) = delete;

    // Loads the library once it passes the checks; false, with the reason in Erro(), otherwise.
    bool Carregar(const QString &caminho);
    void Liberar();
    bool Carregada() const { return m_handle != nullptr; }
    QString Erro() const { return m_erro; }

    // The export of that name, or null when the library is not loaded or lacks it.
    void *Simbolo(const char *nome) const;
    template <class F> F Funcao(const char *nome) const { return reinterpret_cast<F>(Simbolo(nome)); }

    // The checks alone: empty when the file may be loaded (its resolved path in `resolvido`),
    // otherwise the reason it may not.
    static QString VerificarCaminho(const QString &caminho, QString *resolvido = nullptr);

private:
    void *m_handle = nullptr;
    QString m_erro;
};
