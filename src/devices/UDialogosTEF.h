// What the SiTef dialogue asks of the screens: the option menu ("Menu Operação"), the field
// entry ("Obtém Campo") and the waiting window of the administrative operations. The screens
// implement IDialogosSiTef and install it; the typing rules of the field entry live here, so
// that the screen only applies them.
#pragma once

#include "devices/UCliSiTef.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ATEF;

// One field the client asks for.
struct TCampoTEF
{
    QString Titulo;
    int TamanhoMinimo = 0;
    int TamanhoMaximo = 0;
    TOperacaoCampo Operacao = tcString;
    int TipoCampo = 0;

    // Field type 500 (a password) is typed hidden behind "*".
    bool Mascarado() const { return TipoCampo == 500; }
    // What the entry starts with: "0,00" for an amount that is not hidden, else the given text.
    QString TextoInicial(const QString &resposta) const;
    // Whether a typed character goes into the text: backspace and Enter always; amounts and
    // CMC-7 lines take only digits and the decimal separator; nothing once the text has the
    // maximum length (when there is one).
    bool AceitaCaractere(const QString &textoAtual, QChar caractere, QChar separadorDecimal = QLatin1Char(',')) const;
    // The refusal of a confirmation shorter than the minimum length, empty when it may close.
    QString ValidarConfirmacao(const QString &texto) const;
};

class IDialogosSiTef
{
public:
    enum TResposta { drConfirmar, drCancelar, drVoltar };
    virtual ~IDialogosSiTef() = default;

    // TfrmSelecaoTEF: the title and the options; `item` gets the chosen index on confirmation.
    virtual TResposta SelecaoTEF(const QString &titulo, const QStringList &opcoes, int &item) = 0;
    // TfrmObtemCampoTEF: `resposta` holds the current text and gets the typed one on confirmation.
    virtual TResposta ObtemCampoTEF(const TCampoTEF &campo, QString &resposta) = 0;
    // TfrmSITEFMsg: shows "Aguarde", makes its label the client's operator display and runs the
    // operation from its timer; true when the operation succeeded.
    virtual bool SITEFMsg(ATEF &tef, const std::function<bool()> &operacao) = 0;
};

// The screens' implementation, or null: without one a menu or a field is answered as
// cancelled and an administrative operation runs without its window.
IDialogosSiTef *DialogosSiTef();
std::unique_ptr<IDialogosSiTef> SetDialogosSiTef(std::unique_ptr<IDialogosSiTef> dialogos);
