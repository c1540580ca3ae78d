// How the tax-file writers report their progress: a small interface that the EFD file object and
// its blocks call, so that the engine never waits or paints by itself. The binding to the
// program's progress window (ShowProgress/StepProgress) carries the pauses that let the user read
// the window; tests pass a binding without pauses or a recorder.
#pragma once

#include <QString>

namespace UProgressoEFD {

class TProgressoEFD
{
public:
    virtual ~TProgressoEFD() = default;
    // Opens the window with its caption, texts and gauge maximum, then holds the start pause.
    virtual void Iniciar(const QString &caption, const QString &titulo, const QString &detalhe, int maximo) = 0;
    // New title and detail; an empty text leaves its label as it was.
    virtual void Mostrar(const QString &titulo, const QString &detalhe) = 0;
    // The gauge one step further, then the pause after a block.
    virtual void Avancar() = 0;
    virtual void Fechar() = 0;
};

// Shows nothing.
class TProgressoMudo : public TProgressoEFD
{
public:
    void Iniciar(const QString &, const QString &, const QString &, int) override {}
    void Mostrar(const QString &, const QString &) override {}
    void Avancar() override {}
    void Fechar() override {}
};

// The program's progress window (core/ufrmStatus.h) with the pauses given in milliseconds.
class TProgressoJanela : public TProgressoEFD
{
public:
    explicit TProgressoJanela(int pausaInicial = 1000, int pausaPasso = 600)
        : m_pausaInicial(pausaInicial), m_pausaPasso(pausaPasso)
    {
    }
    void Iniciar(const QString &caption, const QString &titulo, const QString &detalhe, int maximo) override;
    void Mostrar(const QString &titulo, const QString &detalhe) override;
    void Avancar() override;
    void Fechar() override;

private:
    int m_pausaInicial;
    int m_pausaPasso;
};

} // namespace UProgressoEFD
