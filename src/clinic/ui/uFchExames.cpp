/*
 * Edits one entry of an exam's item list in a small form and puts the result back into that list
 * on confirmation. Execute must come first: it sets fDto and fills the controls from it.
 * BtnOkClick then validates, reads the controls back into fDto and hands that object to the list.
 * The list is held only weakly, so this window never keeps it alive.
 */
#include "clinic/ui/uFchExames.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/EditEx.h"

#include <QPlainTextEdit>
#include <QPushButton>

TfchExames::TfchExames(QWidget *parent) : TbaseFicha(parent)
{
    setWindowTitle(QStringLiteral("Ficha de Itens"));
    edtNumReg = new TEditEx(lgCabecalho);
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->setFixedWidth(90);
    edtNome = new TEditEx(lgCabecalho);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setFixedWidth(400);
    EditEx_MakeUpperCase(edtNome);
    mIntRef = new QPlainTextEdit(lgCabecalho);
    mIntRef->setObjectName(QStringLiteral("mIntRef"));
    AddCampo(QStringLiteral("Ordem"), edtNumReg);
    AddCampo(QStringLiteral("Nome"), edtNome, 2);
    AddCampo(QStringLiteral("Intervalos de Referência"), mIntRef, 2);
    connect(BtnOk, &QPushButton::clicked, this, &TfchExames::BtnOkClick);
}

TfchExames::~TfchExames() = default;

void TfchExames::Execute(const std::shared_ptr<TListaItens> &aLista, TItem *aDto)
{
    if (!aLista) {
        throw EParamError(QStringLiteral("Informe a Lista"));
    }
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fLista = aLista;
    // An item of the list is edited on a clone, so closing without OK leaves it as it was. Any
    // other object belongs to this window from here on and is destroyed with it if never
    // confirmed.
    if (aLista->Contains(aDto)) {
        m_original = aDto;
        fDto.reset(static_cast<TItem *>(aDto->Clone().release()));
    } else {
        m_original = nullptr;
        fDto.reset(aDto);
    }
    edtNumReg->setText(QString::number(fDto->IdItem.Value()));
    edtNome->setText(fDto->Nome.Value());
    mIntRef->setPlainText(fDto->IntervaloRef.Value());
}

TReturnBoolean TfchExames::ValidarItem()
{
    // A refusal returns what Clear leaves plus a message; only success sets HasError and Value
    // explicitly.
    TReturnBoolean result;
    result.Clear();
    if (edtNome->text().isEmpty()) {
        result.Mensage = QStringLiteral("Informe o nome do item.");
        edtNome->setFocus(Qt::OtherFocusReason);
        return result;
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

void TfchExames::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !PodeAgir(BtnOk)) {
            return;
        }
        if (const TReturnBoolean v = ValidarItem(); v.HasError) {
            ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Information);
            return;
        }
        // The exam record may have been closed or pointed at another exam, or the item deleted,
        // while this window worked on its copy.
        const std::shared_ptr<TListaItens> lista = fLista.lock();
        if (!lista) {
            ShowMessageBox(QStringLiteral("A ficha do exame deste item foi fechada ou trocada."), windowTitle(),
                           MsgFlags::Error);
            Fechar();
            return;
        }
        // For a new item -1 just means "append"; for an existing one it means that the item has
        // left the list.
        const qsizetype i = m_original ? lista->IndexOf(m_original) : -1;
        if (m_original && i < 0) {
            ShowMessageBox(QStringLiteral("O item foi apagado do exame."), windowTitle(), MsgFlags::Error);
            Fechar();
            return;
        }
        bool numero = false;
        const qint32 ordem = edtNumReg->text().trimmed().toInt(&numero);
        // Text that is not a whole number, blank included, is stored as order 0; " 7 " is trimmed
        // and gives 7.
        fDto->IdItem.SetValue(numero ? ordem : 0);
        fDto->Nome.SetValue(edtNome->text());
        fDto->IntervaloRef.SetValue(mIntRef->toPlainText());
        // Ownership leaves fDto here, so another click finds it empty and stops at the first test.
        TItem *item = fDto.release();
        if (i >= 0) {
            // Deleting and inserting at the same index keeps the item's place: with i = 2 the next
            // item slides to 2 and is pushed back to 3.
            lista->Delete(i);
            lista->Insert(i, item);
        } else {
            lista->Add(item);
        }
        m_original = nullptr;
        Fechar();
    });
}
