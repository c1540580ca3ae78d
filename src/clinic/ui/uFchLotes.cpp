#include "clinic/ui/uFchLotes.h"

#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.Exames.h"
#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UMensagens.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"

#include <QDateTime>
#include <QPushButton>
#include <QStringList>
#include <QTime>

using BloAmostrasExames::TAmostrasExamesBlo;
using BloExames::TExamesBlo;
using DtoAmostrasExames::TAmostrasExamesDto;
using DtoExames::TExamesDto;

namespace {

bool uFchLotes_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

QString uFchLotes_Limite(const QDate &aData)
{
    return DateTimeToSQL(QDateTime(aData, QTime(0, 0)));
}

} // namespace

TfchLotes::TfchLotes(QWidget *parent) : TbaseFicha(parent)
{
    setWindowTitle(QStringLiteral("fchLotes"));
    edtNumReg = new TEditEx(lgCabecalho);
    edtNumReg->setObjectName(QStringLiteral("edtNumReg"));
    edtNumReg->setReadOnly(true);
    edtNumReg->setFixedWidth(90);
    edtDtColeta = new TDateEditEx(lgCabecalho);
    edtDtColeta->setObjectName(QStringLiteral("edtDtColeta"));
    // The zero date stands for "no date" and shows blank.
    edtDtColeta->setMinimumDate(Datas::ZeroDate());
    edtDtColeta->setSpecialValueText(QStringLiteral(" "));
    edtReferencia = new TEditEx(lgCabecalho);
    edtReferencia->setObjectName(QStringLiteral("edtReferencia"));
    edtReferencia->setFixedWidth(300);
    EditEx_MakeUpperCase(edtReferencia);
    clbExames = new TCheckListBoxEx(lgCabecalho);
    clbExames->setObjectName(QStringLiteral("clbExames"));
    AddCampo(QStringLiteral("Registro Nº"), edtNumReg);
    AddCampo(QStringLiteral("Dt. Coleta"), edtDtColeta);
    AddCampo(QStringLiteral("Ref. Externa"), edtReferencia, 2);
    AddCampo(QStringLiteral("Exames"), clbExames, 2);
    connect(BtnOk, &QPushButton::clicked, this, &TfchLotes::BtnOkClick);
}

TfchLotes::~TfchLotes() = default;

void TfchLotes::Execute(const std::shared_ptr<TListaAmostras> &aLista, TAmostra *aDto, bool aVendaAberta)
{
    if (!aLista) {
        throw EParamError(QStringLiteral("Informe a Lista"));
    }
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fLista = aLista;
    fVendaAberta = aVendaAberta;
    fDto = aDto;
    if (aLista->Contains(aDto)) {
        m_novo.reset();
    } else {
        m_novo.reset(aDto);
    }
    edtNumReg->setText(QString::number(fDto->IdAmostra.Value()));
    edtReferencia->setText(fDto->RefExterna.Value());
    const QDate coleta = fDto->DtColeta.Value();
    edtDtColeta->SetDate(
        !fDto->DtColeta.IsNull() && coleta.isValid() && coleta > Datas::ZeroDate() ? coleta : Datas::ZeroDate());
    CarregarExames();
    MarcarExames();
    edtDtColeta->setReadOnly(!fVendaAberta);
    edtReferencia->setReadOnly(!fVendaAberta);
    clbExames->setEnabled(fVendaAberta);
    BtnOk->setEnabled(fVendaAberta);
    if (uFchLotes_Novo(*fDto)) {
        edtDtColeta->setFocus(Qt::OtherFocusReason);
    }
}

void TfchLotes::CarregarExames()
{
    clbExames->clear();
    m_catalogo.reset();
    TExamesBlo blo(fConector);
    blo.SetCreateDataSet(false);
    blo.SetObjectsOwnInList(true);
    TReturnObjLst<TExamesDto> r = blo.SelectAll();
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    m_catalogo = std::move(r.Value);
    QStringList itens;
    for (const TExamesDto *e : *m_catalogo) {
        itens << e->IdProduto.ToKey() + e->Nome.Value();
    }
    clbExames->SetItems(itens);
}

void TfchLotes::MarcarExames()
{
    // The ordered exams are read once per batch edit; a sample opened before keeps its list with
    // its pending changes.
    if (fDto->Exames.IsEmpty() && !uFchLotes_Novo(*fDto)) {
        TAmostrasExamesBlo blo(fConector);
        blo.SetCreateDataSet(false);
        blo.SetObjectsOwnInList(false);
        const TReturnObjLst<TAmostrasExamesDto> r = blo.SelectByIdAmostra(fDto->IdAmostra.Value());
        if (r.HasError || !r.Value) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        for (TAmostrasExamesDto *e : *r.Value) {
            fDto->Exames.Add(e);
        }
    }
    if (!m_catalogo) {
        return;
    }
    for (const TAmostrasExamesDto *e : fDto->Exames) {
        if (e->State() == TState::Delete) {
            continue;
        }
        for (qsizetype i = 0; i < m_catalogo->Count(); ++i) {
            if (m_catalogo->Items(i)->IdProduto.Value() == e->IdProduto.Value()) {
                clbExames->SetChecked(int(i), true);
                break;
            }
        }
    }
}

TReturnBoolean TfchLotes::ValidarAmostra()
{
    TReturnBoolean result;
    result.Clear();
    const QDate hoje = Hoje ? Hoje() : QDate::currentDate();
    const QDate inferior = hoje.addMonths(-12);
    const QDate superior = hoje.addMonths(12);
    const QDate coleta = edtDtColeta->date();
    // An empty date counts as before the lower limit.
    if (Datas::IsZeroDate(coleta) || coleta < inferior) {
        result.Mensage = QStringLiteral("A data de coleta não pode ser inferior a ") + uFchLotes_Limite(inferior);
        edtDtColeta->setFocus(Qt::OtherFocusReason);
        return result;
    }
    if (coleta > superior) {
        result.Mensage = QStringLiteral("A data de coleta não pode ser superior a ") + uFchLotes_Limite(superior);
        edtDtColeta->setFocus(Qt::OtherFocusReason);
        return result;
    }
    if (edtReferencia->text().isEmpty() &&
        ShowMessageBox(QStringLiteral("A referência externa está em branco. Deseja continuar?"), windowTitle(),
                       MsgFlags::Question) != MsgResult::Yes) {
        result.Mensage = QStringLiteral("Informe referência externa.");
        edtReferencia->setFocus(Qt::OtherFocusReason);
        return result;
    }
    bool algum = false;
    for (int i = 0; i < clbExames->count() && !algum; ++i) {
        algum = clbExames->Checked(i);
    }
    if (!algum) {
        result.Mensage = QStringLiteral("Selecione no minimo um exame.");
        clbExames->setFocus(Qt::OtherFocusReason);
        return result;
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

void TfchLotes::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !BtnOk->isEnabled() || !PodeAgir(BtnOk)) {
            return;
        }
        // The batch record may have been closed or pointed at another batch, or the sample
        // deleted, while this window showed it.
        const std::shared_ptr<TListaAmostras> lista = fLista.lock();
        if (!lista || (!m_novo && !lista->Contains(fDto))) {
            ShowMessageBox(QStringLiteral("A amostra foi apagada ou o lote foi fechado."), windowTitle(),
                           MsgFlags::Error);
            fDto = nullptr;
            m_novo.reset();
            Fechar();
            return;
        }
        if (const TReturnBoolean v = ValidarAmostra(); v.HasError) {
            ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Information);
            return;
        }
        for (int i = 0; m_catalogo && i < clbExames->count() && i < m_catalogo->Count(); ++i) {
            const TExamesDto *exame = m_catalogo->Items(i);
            const bool marcado = clbExames->Checked(i);
            TAmostrasExamesDto *pedido = nullptr;
            for (TAmostrasExamesDto *e : fDto->Exames) {
                if (e->IdProduto.Value() == exame->IdProduto.Value()) {
                    pedido = e;
                    break;
                }
            }
            if (!pedido && marcado) {
                auto *novo = new TAmostrasExamesDto;
                novo->IdAnalisador.SetValue(exame->IdAnalisador.Value());
                novo->Analisador.SetValue(exame->Analisador.Value());
                novo->PComissaoAnalisador.SetValue(exame->Comissao.Value());
                novo->IdProduto.SetValue(exame->IdProduto.Value());
                novo->Nome.SetValue(exame->Nome.Value());
                novo->Tipo.SetValue(QStringLiteral("S"));
                novo->TipoExame.SetValue(exame->TipoExame.Value());
                novo->Laudar.SetValue(exame->Laudar.Value());
                novo->Rapido.SetValue(exame->Rapido.Value());
                novo->TextoPadrao.SetValue(exame->TextoPadrao.Value());
                novo->Qtde.SetValue(Currency::fromSql(QStringLiteral("1")));
                novo->ValUn.SetValue(exame->ValVenda.Value());
                novo->VSubTotal.SetValue(exame->ValVenda.Value());
                novo->VTotal.SetValue(exame->ValVenda.Value());
                fDto->Exames.Add(novo);
            } else if (pedido && !marcado && pedido->State() != TState::Delete) {
                if (uFchLotes_Novo(*pedido)) {
                    fDto->Exames.Remove(pedido);
                } else {
                    pedido->SetForDeleting();
                }
            } else if (pedido && marcado && pedido->State() == TState::Delete) {
                // Ticked again in the same batch edit: the exam stays as it was read. Nothing but
                // the mark ever changes a stored ordered exam here, so it goes back to stored.
                pedido->MarkRecorded();
            }
        }
        fDto->DtColeta.SetValue(Datas::IsZeroDate(edtDtColeta->date()) ? QDate() : edtDtColeta->date());
        fDto->RefExterna.SetValue(edtReferencia->text());
        Currency valor;
        for (const TAmostrasExamesDto *e : fDto->Exames) {
            if (e->State() != TState::Delete) {
                valor += e->VTotal.Value();
            }
        }
        fDto->Valor.SetValue(valor);
        if (m_novo) {
            lista->Add(m_novo.release());
            if (ShowMessageBox(QStringLiteral("Deseja inserir outra amostra?"), windowTitle(), MsgFlags::Question) ==
                MsgResult::Yes) {
                Execute(lista, new TAmostra, fVendaAberta);
                return;
            }
        }
        fDto = nullptr;
        Fechar();
    });
}
