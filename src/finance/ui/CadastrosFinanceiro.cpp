#include "finance/ui/CadastrosFinanceiro.h"

#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "shell/UUserControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QWidget>

void CadastrosFinanceiro_Rotular(TDataSet *query, const QList<QPair<QString, QString>> &rotulos)
{
    if (!query) {
        return;
    }
    for (int i = 0; i < query->FieldCount(); ++i) {
        TField *f = query->Fields(i);
        for (const auto &r : rotulos) {
            if (r.first.compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(r.second);
            }
        }
    }
}

void CadastrosFinanceiro_Buscar(QWidget *dono, TDataSet *query, QAbstractItemView *grade, const QStringList &sql,
                                const QString &colunaChave, const QString &campoChave,
                                const std::function<int(TlstAuxiliar &)> &executar)
{
    if (!query || !query->Connection()) {
        return;
    }
    TlstAuxiliar busca(dono, *query->Connection());
    busca.setWindowTitle(QStringLiteral("Busca"));
    busca.zrqAuxiliar->SetSQL(sql);
    const int r = executar ? executar(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty() || !query->Active()) {
        return;
    }
    const TField *escolhido = d->FindField(colunaChave);
    if (escolhido && IrParaLinha(*query, query->FindField(campoChave), escolhido->AsString(), grade) && grade) {
        grade->setFocus(Qt::OtherFocusReason);
    }
}

bool CadastrosFinanceiro_Recusar(const QString &mensagem, const QString &caption, QWidget *controle)
{
    ShowMessageBox(mensagem, caption, MsgFlags::Error);
    if (controle) {
        controle->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

QString CadastrosFinanceiro_Chave(const QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0) {
        return QString();
    }
    return BracketCode(combo->currentText()).trimmed();
}

void CadastrosFinanceiro_Gravar(TDataSet *query, const QString &campo, const QString &valor)
{
    TField *f = query ? query->FindField(campo) : nullptr;
    if (!f) {
        return;
    }
    if (valor.isEmpty()) {
        f->Clear();
    } else {
        f->SetValue(valor);
    }
}

void CadastrosFinanceiro_Direitos(const QString &lista, const QString &ficha, const QString &grupo)
{
    const char *const botoes[][2] = {
        {"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}, {"BtnLocalizar", "Buscar"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra({lista, QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra({ficha, QStringLiteral("BtnOk"), QStringLiteral("Salvar"), grupo});
}
