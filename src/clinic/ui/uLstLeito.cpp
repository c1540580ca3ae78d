/*
 * Registers the rights of the bed screens and builds the record form and the list of beds on the
 * shared DTO base classes. The list only names TfchLeito as its form class; the form supplies the
 * hooks that show a bed, check it and write it back. The identification is the one value that
 * travels from the screen back to the DTO.
 */
#include "clinic/ui/uLstLeito.h"

#include "core/UMensagens.h"
#include "core/ui/EditEx.h"
#include "shell/UUserControl.h"

void RegistrarDireitosLeitos()
{
    const QString grupo = QStringLiteral("Leitos");
    const char *const direitos[][3] = {
        {"lstLeito", "BtnAdd", "Adicionar"},
        {"lstLeito", "BtnEdit", "Editar"},
        {"lstLeito", "BtnDelete", "Apagar"},
        {"fchLeito", "BtnOk", "Salvar"},
    };
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra(
            {QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromUtf8(d[2]), grupo});
    }
}

TfchLeito::TfchLeito(QWidget *parent) : TbaseFichaDto<TLeitosDto>(parent)
{
    setWindowTitle(QStringLiteral("Ficha de Leito"));
    edtNumReg = new TEditEx(lgCabecalho);
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->SetReadOnlyEx(true);
    edtNumReg->setFixedWidth(75);
    edtIdentificacao = new TEditEx(lgCabecalho);
    edtIdentificacao->setObjectName(QStringLiteral("edtIdentificacao"));
    edtIdentificacao->setFixedWidth(250);
    EditEx_MakeUpperCase(edtIdentificacao);
    AddCampo(QStringLiteral("Registro Nº"), edtNumReg);
    AddCampo(QStringLiteral("Identificação"), edtIdentificacao);
}

void TfchLeito::Preencher(const TLeitosDto &aDto)
{
    edtNumReg->setText(QString::number(aDto.IdLeito.Value()));
    edtIdentificacao->setText(aDto.Identificacao.Value());
}

// Only the success path sets HasError to false; a refusal fills in just the message and relies on
// the state Clear() leaves. A single space counts as filled.
TReturnBoolean TfchLeito::ValidarLeito()
{
    TReturnBoolean r;
    r.Clear();
    if (edtIdentificacao->text().isEmpty()) {
        r.Mensage = QStringLiteral("Informe a identificação do leito");
        edtIdentificacao->setFocus(Qt::OtherFocusReason);
        return r;
    }
    r.HasError = false;
    r.Value = true;
    return r;
}

bool TfchLeito::Validar()
{
    const TReturnBoolean v = ValidarLeito();
    if (v.HasError) {
        ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Information);
        edtIdentificacao->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TfchLeito::Gravar(TLeitosDto &aDto)
{
    // The number is shown read-only and not copied back, so the DTO keeps the IdLeito it came
    // with.
    aDto.Identificacao.SetValue(edtIdentificacao->text());
}

TlstLeito::TlstLeito(QWidget *parent) : TbaseListaDto<TLeitosDto>(parent)
{
    setWindowTitle(QStringLiteral("Lista de Leitos"));
    Ficha = TFormClass::Of<TfchLeito>();
}
